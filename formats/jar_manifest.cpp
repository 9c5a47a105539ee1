#include "formats/jar_manifest.hpp"

#include "formats/hex_digit.hpp"
#include "sys/file_descriptor.hpp"
#include "sys/retry_interrupted.hpp"
#include "sys/whole_file.hpp"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace formats {

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
// The end record, its comment of at most 65535 bytes, and the zip64 locator before it.
constexpr std::size_t kTailSize = 22 + 65535 + 20;
// A manifest is a few kilobytes; more is not a manifest worth reading.
constexpr std::uint64_t kLargestManifest = 16u << 20;
// The central directory of a jar of a million entries is about 100 MB; the jar tool
// puts the manifest first, so the directory is read a piece at a time and mostly
// only its first piece. A directory said to be larger than this is refused unread.
constexpr std::uint64_t kLargestDirectory = std::uint64_t{256} << 20;
constexpr std::size_t kDirectoryPiece = std::size_t{256} << 10;

class ZipFile {
  public:
    // Only a regular file is read, opened without blocking: a FIFO or a device in a
    // jar's place cannot stall the reader.
    explicit ZipFile(const fs::path &path)
        : path_(path), fd_(sys::retryInterrupted([&] {
              return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
          })) {
        if (!fd_.valid())
            fail(std::string("cannot be opened: ") + std::strerror(errno));
        struct stat info {};
        if (::fstat(fd_.get(), &info) != 0)
            fail(std::string("cannot be read: ") + std::strerror(errno));
        if (!S_ISREG(info.st_mode))
            fail("is not a regular file");
        size_ = static_cast<std::uint64_t>(info.st_size);
    }

    [[noreturn]] void fail(const std::string &why) const {
        throw std::runtime_error("The jar " + path_.string() + " " + why + ".");
    }

    std::string read(std::uint64_t offset, std::uint64_t length) const {
        if (offset > size_ || length > size_ - offset)
            fail("is not a zip file (it ends early)");
        std::string bytes(length, '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = sys::retryInterrupted([&] {
                return ::pread(fd_.get(), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
            });
            if (count <= 0)
                fail(count < 0 ? std::string("cannot be read: ") + std::strerror(errno)
                               : std::string("cannot be read (it ends early)"));
            done += static_cast<std::size_t>(count);
        }
        return bytes;
    }

    std::uint64_t size() const { return size_; }

  private:
    fs::path path_;
    sys::FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

std::uint64_t little(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

Directory findDirectory(ZipFile &zip) {
    const std::uint64_t tailStart = zip.size() > kTailSize ? zip.size() - kTailSize : 0;
    const std::string tail = zip.read(tailStart, zip.size() - tailStart);
    if (tail.size() < 22)
        zip.fail("is not a zip file");
    for (std::size_t at = tail.size() - 22 + 1; at-- > 0;) {
        if (little(tail, at, 4) != kEndOfDirectory)
            continue;
        Directory directory{little(tail, at + 16, 4), little(tail, at + 12, 4)};
        if (directory.offset == 0xFFFFFFFF && at >= 20 &&
            little(tail, at - 20, 4) == kZip64Locator) {
            const std::string end = zip.read(little(tail, at - 20 + 8, 8), 56);
            if (little(end, 0, 4) != kZip64EndOfDirectory)
                zip.fail("is not a zip file (its zip64 end record is missing)");
            directory = {little(end, 48, 8), little(end, 40, 8)};
        }
        return directory;
    }
    zip.fail("is not a zip file (it has no end record)");
}

bool isManifestName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name == "META-INF/MANIFEST.MF";
}

std::string inflateRaw(ZipFile &zip, const std::string &compressed, std::uint64_t size) {
    if (size == 0)
        return {};
    std::string out(size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        zip.fail("cannot be read (zlib)");
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || stream.total_out != size)
        zip.fail("has a manifest that does not inflate");
    return out;
}

// The central directory, read a piece at a time as its entries are walked.
class DirectoryReader {
  public:
    DirectoryReader(const ZipFile &zip, Directory directory) : zip_(zip), directory_(directory) {
        if (directory.size > kLargestDirectory)
            zip.fail("has a central directory larger than " +
                     sys::sizeLimitText(static_cast<std::size_t>(kLargestDirectory)));
        if (directory.offset > zip.size() || directory.size > zip.size() - directory.offset)
            zip.fail("is not a zip file (it ends early)");
    }

    std::uint64_t size() const { return directory_.size; }

    // The directory's bytes [at, at + length), or fewer where the directory ends.
    std::string_view bytes(std::uint64_t at, std::size_t length) {
        const std::uint64_t end = std::min<std::uint64_t>(at + length, directory_.size);
        if (at < start_ || end > start_ + piece_.size()) {
            const std::uint64_t pieceEnd =
                std::min<std::uint64_t>(directory_.size, at + std::max(kDirectoryPiece, length));
            piece_ = zip_.read(directory_.offset + at, pieceEnd - at);
            start_ = at;
        }
        return std::string_view(piece_).substr(at - start_, end - at);
    }

  private:
    const ZipFile &zip_;
    Directory directory_;
    std::uint64_t start_ = 0;
    std::string piece_;
};

} // namespace

namespace {

struct DirectoryEntry {
    std::string name;
    std::uint64_t method = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localOffset = 0;
};

// Calls `visit` with each entry of the central directory, in order, until it returns
// false.
template <typename Visit> void forEachEntry(ZipFile &zip, Visit visit) {
    DirectoryReader directory(zip, findDirectory(zip));
    for (std::uint64_t at = 0; at + 46 <= directory.size();) {
        const std::string_view fixed = directory.bytes(at, 46);
        if (little(fixed, 0, 4) != kDirectoryEntry)
            zip.fail("is not a zip file (its directory is damaged)");
        DirectoryEntry entry;
        entry.method = little(fixed, 10, 2);
        entry.compressedSize = little(fixed, 20, 4);
        entry.size = little(fixed, 24, 4);
        const std::size_t nameLength = little(fixed, 28, 2);
        const std::size_t extraLength = little(fixed, 30, 2);
        const std::size_t commentLength = little(fixed, 32, 2);
        entry.localOffset = little(fixed, 42, 4);
        entry.name = directory.bytes(at + 46, nameLength);
        if (entry.name.size() != nameLength)
            zip.fail("is not a zip file (its directory is damaged)");
        at += 46 + nameLength + extraLength + commentLength;
        if (!visit(entry))
            return;
    }
}

std::string manifestData(ZipFile &zip, const DirectoryEntry &entry) {
    if (entry.size > kLargestManifest || entry.compressedSize > kLargestManifest)
        zip.fail("has a manifest too large to read");
    const std::string local = zip.read(entry.localOffset, 30);
    if (little(local, 0, 4) != kLocalHeader)
        zip.fail("is not a zip file (an entry's header is missing)");
    const std::uint64_t dataOffset =
        entry.localOffset + 30 + little(local, 26, 2) + little(local, 28, 2);
    std::string data = zip.read(dataOffset, entry.compressedSize);
    if (entry.method == 0)
        return data;
    if (entry.method == 8)
        return inflateRaw(zip, data, entry.size);
    zip.fail("has a manifest stored in a way jars do not use");
}

} // namespace

std::optional<std::string> readJarManifest(const fs::path &jar) {
    ZipFile zip(jar);
    std::optional<std::string> manifest;
    forEachEntry(zip, [&](const DirectoryEntry &entry) {
        if (!isManifestName(entry.name))
            return true;
        manifest = manifestData(zip, entry);
        return false;
    });
    return manifest;
}

std::vector<std::string> readJarEntryNames(const fs::path &jar) {
    ZipFile zip(jar);
    std::vector<std::string> names;
    forEachEntry(zip, [&names](const DirectoryEntry &entry) {
        names.push_back(entry.name);
        return true;
    });
    return names;
}

namespace {

// The manifest's main section as logical lines: a line that begins with a space
// continues the one before it.
std::vector<std::string> mainSectionLines(const std::string &manifest) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < manifest.size()) {
        std::size_t end = manifest.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = manifest.size();
        const std::string line = manifest.substr(at, end - at);
        at = end;
        if (at < manifest.size() && manifest[at] == '\r')
            ++at;
        if (at < manifest.size() && manifest[at] == '\n')
            ++at;
        if (line.empty())
            break;
        if (line.front() == ' ' && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
    }
    return lines;
}

std::string decodeUrlEscapes(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && formats::hexDigitValue(text[i + 1]) >= 0 &&
            formats::hexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(formats::hexDigitValue(text[i + 1]) * 16 +
                                     formats::hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isClassPathAttribute(const std::string &line) {
    constexpr std::string_view name = "class-path:";
    if (line.size() < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i])
            return false;
    return true;
}

bool hasAttributeName(const std::string &line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

std::optional<std::string> manifestAttribute(const std::string &manifest, std::string_view name) {
    for (const std::string &line : mainSectionLines(manifest)) {
        if (!hasAttributeName(line, name))
            continue;
        const std::string value = line.substr(name.size() + 1);
        const std::size_t first = value.find_first_not_of(" \t");
        if (first == std::string::npos)
            return std::string();
        return value.substr(first, value.find_last_not_of(" \t") - first + 1);
    }
    return std::nullopt;
}

std::vector<std::string> manifestClassPath(const std::string &manifest) {
    // The separators the JVM splits a Class-Path at.
    constexpr const char *kSpaces = " \t\f";
    std::vector<std::string> entries;
    for (const std::string &line : mainSectionLines(manifest)) {
        if (!isClassPathAttribute(line))
            continue;
        const std::string value = line.substr(std::string_view("Class-Path:").size());
        std::size_t at = 0;
        while (at < value.size()) {
            std::size_t start = value.find_first_not_of(kSpaces, at);
            if (start == std::string::npos)
                break;
            std::size_t end = value.find_first_of(kSpaces, start);
            if (end == std::string::npos)
                end = value.size();
            entries.push_back(decodeUrlEscapes(value.substr(start, end - start)));
            at = end;
        }
    }
    return entries;
}

bool isAbsoluteClassPathEntry(const std::string &entry) {
    if (entry.starts_with("/"))
        return true;
    // A URL scheme: letters, digits, "+", "-", "." before the first ":".
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    return std::all_of(
        entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(colon),
        [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

} // namespace formats
