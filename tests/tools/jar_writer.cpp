#include "jar_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tools_test {

namespace {

std::uint32_t crc32Of(const std::string &bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put(std::string &out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Raw deflate, as a zip entry holds it.
std::string deflate(const std::string &bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = ::deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

} // namespace

void writeZip(const std::filesystem::path &path, const std::vector<ZipEntry> &entries,
              bool deflated) {
    std::string zip;
    std::string directory;
    for (const ZipEntry &entry : entries) {
        const std::uint32_t crc = crc32Of(entry.bytes);
        const auto size = static_cast<std::uint32_t>(entry.bytes.size());
        const std::string data = deflated ? deflate(entry.bytes) : entry.bytes;
        const auto stored = static_cast<std::uint32_t>(data.size());
        const std::uint32_t method = deflated ? 8 : 0;
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());
        const auto localOffset = static_cast<std::uint32_t>(zip.size());

        put(zip, 0x04034b50, 4); // local header, no flags
        put(zip, 20, 2);
        put(zip, 0, 2);
        put(zip, method, 2);
        put(zip, 0, 4); // time and date
        put(zip, crc, 4);
        put(zip, stored, 4);
        put(zip, size, 4);
        put(zip, nameLength, 2);
        put(zip, 0, 2);
        zip += entry.name + data;

        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, method, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, stored, 4);
        put(directory, size, 4);
        put(directory, nameLength, 2);
        put(directory, 0, 2); // extra
        put(directory, 0, 2); // comment
        put(directory, 0, 2); // disk
        put(directory, 0, 2); // internal attributes
        put(directory, 0, 4); // external attributes
        put(directory, localOffset, 4);
        directory += entry.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    const auto count = static_cast<std::uint32_t>(entries.size());
    put(zip, 0x06054b50, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, count, 2);
    put(zip, count, 2);
    put(zip, static_cast<std::uint32_t>(directory.size()), 4);
    put(zip, directoryOffset, 4);
    put(zip, 0, 2);

    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << zip;
}

void writeJar(const std::filesystem::path &path, const std::string &manifest, bool deflated) {
    writeZip(path, {{"META-INF/MANIFEST.MF", manifest}}, deflated);
}

void writeJarWithEntries(const std::filesystem::path &path, const std::string &manifest,
                         std::vector<ZipEntry> entries) {
    entries.insert(entries.begin(), {"META-INF/MANIFEST.MF", manifest});
    writeZip(path, entries, false);
}

void writeJarWithClasses(const std::filesystem::path &path, const std::string &manifest,
                         const std::vector<std::string> &classes, const std::string &classBytes) {
    std::vector<ZipEntry> entries = {{"META-INF/MANIFEST.MF", manifest}};
    for (const std::string &name : classes) {
        std::string entry = name;
        std::replace(entry.begin(), entry.end(), '.', '/');
        entries.push_back({entry + ".class", classBytes});
    }
    writeZip(path, entries, false);
}

} // namespace tools_test
