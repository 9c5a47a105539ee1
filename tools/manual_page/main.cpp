// bl-manual-page TOOL TEMPLATE VERSION OUTPUT: writes TOOL's manual page, made from the
// template and what `TOOL --help` prints, to OUTPUT, and OUTPUT.gz beside it as
// Debian installs manual pages (gzip -9, no name or time in the header). Run by the
// build.
#include "sys/child_process.hpp"
#include "sys/whole_file.hpp"
#include "tools/manual_page/manual_page.hpp"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <zlib.h>

namespace {

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string gzipped(const std::string &bytes) {
    z_stream stream{};
    // 15 + 16: a gzip header, whose time and name zlib leaves empty.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("zlib cannot start");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("zlib cannot compress the page");
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::cerr << "usage: bl-manual-page TOOL TEMPLATE VERSION OUTPUT\n";
        return 2;
    }
    try {
        sys::ChildRequest request;
        request.arguments = {argv[1], "--help"};
        const sys::ChildResult help = sys::runChild(request);
        if (help.exitStatus != 0)
            throw std::runtime_error(std::string(argv[1]) +
                                     " --help failed: " + help.standardError);
        // A page's template is a few kilobytes.
        const sys::WholeFile pageTemplate = sys::readWholeFile(argv[2], std::size_t{1} << 20);
        if (!pageTemplate.read())
            throw std::runtime_error(std::string(argv[2]) + ": " + pageTemplate.reason);
        const std::string page =
            manual_page::manualPage(pageTemplate.bytes, help.standardOutput, argv[3]);
        writeFile(argv[4], page);
        writeFile(std::string(argv[4]) + ".gz", gzipped(page));
        return 0;
    } catch (const std::exception &failure) {
        std::cerr << "bl-manual-page: " << failure.what() << "\n";
        return 1;
    }
}
