#include "tools/bundle_make/archive_writers.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <zlib.h>

namespace bundle_make {

namespace {

constexpr std::size_t kChunk = 1 << 16;

void put(std::FILE *out, const void *bytes, std::size_t size) {
    if (size != 0 && std::fwrite(bytes, 1, size, out) != size)
        throw std::runtime_error(std::string("the archive cannot be written: ") +
                                 std::strerror(errno));
}

void put(std::FILE *out, const std::string &bytes) {
    put(out, bytes.data(), bytes.size());
}

// Little-endian fields of a zip header.
void le16(std::string &to, unsigned value) {
    to += static_cast<char>(value & 0xFFU);
    to += static_cast<char>((value >> 8) & 0xFFU);
}
void le32(std::string &to, std::uint32_t value) {
    le16(to, value & 0xFFFFU);
    le16(to, value >> 16);
}

class Source {
  public:
    explicit Source(const ArchiveEntry &entry)
        : in_(entry.source, std::ios::binary), entry_(entry) {
        if (!in_)
            throw std::runtime_error("cannot read " + entry.source.string());
    }
    // The next chunk; empty at the end.
    std::string next() {
        std::string chunk(kChunk, '\0');
        in_.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.resize(static_cast<std::size_t>(in_.gcount()));
        if (in_.bad())
            throw std::runtime_error("cannot read " + entry_.source.string());
        return chunk;
    }

  private:
    std::ifstream in_;
    const ArchiveEntry &entry_;
};

// ---- zip ----

struct DosTime {
    unsigned time = 0;
    unsigned date = 0;
};

DosTime dosTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    if (local.tm_year < 80)
        return {0, (1U << 5) | 1U}; // 1980-01-01, the first day a zip can name
    return {static_cast<unsigned>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
            static_cast<unsigned>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                  local.tm_mday)};
}

std::uint32_t fitting32(std::uintmax_t value, const std::string &what) {
    if (value >= 0xFFFFFFFFU)
        throw std::runtime_error(what + " passes the 4 GiB a zip can hold; write a .tar.gz.");
    return static_cast<std::uint32_t>(value);
}

struct CentralEntry {
    std::string header; // all but the offset and name, which follow
};

unsigned fileType(ArchiveEntry::Kind kind) {
    switch (kind) {
    case ArchiveEntry::Kind::Folder:
        return S_IFDIR;
    case ArchiveEntry::Kind::Link:
        return S_IFLNK;
    case ArchiveEntry::Kind::File:
        break;
    }
    return S_IFREG;
}

// The extended-timestamp field with the modification time.
std::string timestampField(std::time_t when) {
    std::string field;
    le16(field, 0x5455);
    le16(field, 5);
    field += '\x01';
    le32(field, static_cast<std::uint32_t>(when));
    return field;
}

} // namespace

void writeZip(const std::vector<ArchiveEntry> &entries, std::FILE *out,
              const std::function<void()> &beforeEach) {
    if (entries.size() >= 0xFFFFU)
        throw std::runtime_error("the bundle holds " + std::to_string(entries.size()) +
                                 " entries, more than a zip can hold; write a .tar.gz.");
    std::string central;
    for (const ArchiveEntry &entry : entries) {
        beforeEach();
        const off_t offset = ftello(out);
        const std::uint32_t headerOffset =
            fitting32(static_cast<std::uintmax_t>(offset), "the archive");
        const bool deflated = entry.kind == ArchiveEntry::Kind::File;
        const DosTime when = dosTime(entry.modified);
        const std::string extra = timestampField(entry.modified);

        std::string local;
        le32(local, 0x04034b50);
        le16(local, 20);               // version needed: deflate and folders
        le16(local, 0x0800);           // names in UTF-8
        le16(local, deflated ? 8 : 0); // deflate or stored
        le16(local, when.time);
        le16(local, when.date);
        le32(local, 0); // CRC and sizes, filled in below
        le32(local, 0);
        le32(local, 0);
        le16(local, static_cast<unsigned>(entry.name.size()));
        le16(local, static_cast<unsigned>(extra.size()));
        put(out, local);
        put(out, entry.name);
        put(out, extra);

        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        std::uintmax_t written = 0;
        std::uintmax_t read = 0;
        if (entry.kind == ArchiveEntry::Kind::Link) {
            crc = static_cast<std::uint32_t>(
                crc32(crc, reinterpret_cast<const Bytef *>(entry.target.data()),
                      static_cast<uInt>(entry.target.size())));
            put(out, entry.target);
            read = written = entry.target.size();
        } else if (deflated) {
            z_stream stream{};
            if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                             Z_DEFAULT_STRATEGY) != Z_OK)
                throw std::runtime_error("zlib cannot start");
            Source source(entry);
            std::array<unsigned char, kChunk> buffer{};
            for (bool last = false; !last;) {
                std::string chunk = source.next();
                last = chunk.empty();
                read += chunk.size();
                crc = static_cast<std::uint32_t>(
                    crc32(crc, reinterpret_cast<const Bytef *>(chunk.data()),
                          static_cast<uInt>(chunk.size())));
                stream.next_in = reinterpret_cast<Bytef *>(chunk.data());
                stream.avail_in = static_cast<uInt>(chunk.size());
                int status = Z_OK;
                do {
                    stream.next_out = buffer.data();
                    stream.avail_out = static_cast<uInt>(buffer.size());
                    status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                    const std::size_t produced = buffer.size() - stream.avail_out;
                    try {
                        put(out, buffer.data(), produced);
                    } catch (...) {
                        deflateEnd(&stream);
                        throw;
                    }
                    written += produced;
                } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
            }
            deflateEnd(&stream);
        }
        const std::uint32_t compressed = fitting32(written, entry.name);
        const std::uint32_t size = fitting32(read, entry.name);
        const off_t end = ftello(out);
        std::string sums;
        le32(sums, crc);
        le32(sums, compressed);
        le32(sums, size);
        if (fseeko(out, offset + 14, SEEK_SET) != 0)
            throw std::runtime_error("the archive cannot be written: " +
                                     std::string(std::strerror(errno)));
        put(out, sums);
        if (fseeko(out, end, SEEK_SET) != 0)
            throw std::runtime_error("the archive cannot be written: " +
                                     std::string(std::strerror(errno)));

        le32(central, 0x02014b50);
        le16(central, (3U << 8) | 30U); // made by Unix, zip 3.0: the attributes are Unix's
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, deflated ? 8 : 0);
        le16(central, when.time);
        le16(central, when.date);
        central += sums;
        le16(central, static_cast<unsigned>(entry.name.size()));
        le16(central, static_cast<unsigned>(extra.size()));
        le16(central, 0); // comment
        le16(central, 0); // disk
        le16(central, 0); // internal attributes
        const std::uint32_t attributes = ((fileType(entry.kind) | entry.mode) << 16) |
                                         (entry.kind == ArchiveEntry::Kind::Folder ? 0x10U : 0U);
        le32(central, attributes);
        le32(central, headerOffset);
        central += entry.name;
        central += extra;
    }
    const std::uint32_t centralOffset =
        fitting32(static_cast<std::uintmax_t>(ftello(out)), "the archive");
    put(out, central);
    std::string end;
    le32(end, 0x06054b50);
    le16(end, 0);
    le16(end, 0);
    le16(end, static_cast<unsigned>(entries.size()));
    le16(end, static_cast<unsigned>(entries.size()));
    le32(end, fitting32(central.size(), "the archive's directory"));
    le32(end, centralOffset);
    le16(end, 0);
    put(out, end);
}

// ---- tar ----

namespace {

constexpr std::size_t kBlock = 512;

class GzipOut {
  public:
    explicit GzipOut(std::FILE *out) : out_(out) {
        if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib cannot start");
    }
    ~GzipOut() { deflateEnd(&stream_); }
    GzipOut(const GzipOut &) = delete;
    GzipOut &operator=(const GzipOut &) = delete;

    void write(const std::string &bytes) { pump(bytes, Z_NO_FLUSH); }
    void finish() { pump("", Z_FINISH); }

  private:
    void pump(const std::string &bytes, int flush) {
        stream_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        int status = Z_OK;
        do {
            stream_.next_out = buffer_.data();
            stream_.avail_out = static_cast<uInt>(buffer_.size());
            status = deflate(&stream_, flush);
            put(out_, buffer_.data(), buffer_.size() - stream_.avail_out);
        } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    std::FILE *out_;
    z_stream stream_{};
    std::array<unsigned char, kChunk> buffer_{};
};

void field(std::string &header, std::size_t at, std::size_t width, const std::string &text) {
    header.replace(at, std::min(text.size(), width), text.substr(0, width));
}

void octal(std::string &header, std::size_t at, std::size_t width, std::uintmax_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (value & 7U)));
        value >>= 3;
    } while (value != 0);
    if (digits.size() > width - 1)
        throw std::runtime_error("a number too large for a tar header");
    field(header, at, width, std::string(width - 1 - digits.size(), '0') + digits);
}

char typeFlag(ArchiveEntry::Kind kind) {
    switch (kind) {
    case ArchiveEntry::Kind::Folder:
        return '5';
    case ArchiveEntry::Kind::Link:
        return '2';
    case ArchiveEntry::Kind::File:
        break;
    }
    return '0';
}

std::string tarHeader(const std::string &name, const std::string &prefix, unsigned mode,
                      std::uintmax_t size, std::time_t modified, char type,
                      const std::string &linkName) {
    std::string header(kBlock, '\0');
    field(header, 0, 100, name);
    octal(header, 100, 8, mode);
    octal(header, 108, 8, 0);
    octal(header, 116, 8, 0);
    octal(header, 124, 12, size);
    octal(header, 136, 12, static_cast<std::uintmax_t>(modified < 0 ? 0 : modified));
    header[156] = type;
    field(header, 157, 100, linkName);
    field(header, 257, 6, std::string("ustar\0", 6));
    field(header, 263, 2, "00");
    field(header, 345, 155, prefix);
    // The checksum counts its own field as spaces.
    header.replace(148, 8, 8, ' ');
    unsigned sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    std::string digits(7, '0');
    for (std::size_t i = 6; i-- > 0; sum >>= 3)
        digits[i] = static_cast<char>('0' + (sum & 7U));
    digits[6] = '\0';
    header.replace(148, 7, digits);
    return header;
}

std::string padding(std::uintmax_t size) {
    return std::string((kBlock - size % kBlock) % kBlock, '\0');
}

// Splits a long name at a slash into ustar's prefix (155) and name (100); false when
// no split fits.
bool splitName(const std::string &full, std::string &prefix, std::string &name) {
    if (full.size() <= 100) {
        prefix.clear();
        name = full;
        return true;
    }
    for (std::size_t slash = full.find('/'); slash != std::string::npos;
         slash = full.find('/', slash + 1)) {
        if (slash <= 155 && full.size() - slash - 1 <= 100 && slash + 1 < full.size()) {
            prefix = full.substr(0, slash);
            name = full.substr(slash + 1);
            return true;
        }
    }
    return false;
}

} // namespace

std::string paxRecord(const std::string &key, const std::string &value) {
    const std::string body = " " + key + "=" + value + "\n";
    std::size_t length = body.size();
    while (std::to_string(length).size() + body.size() != length)
        length = std::to_string(length).size() + body.size();
    return std::to_string(length) + body;
}

void writeTarGz(const std::vector<ArchiveEntry> &entries, std::FILE *out,
                const std::function<void()> &beforeEach) {
    GzipOut gzip(out);
    for (const ArchiveEntry &entry : entries) {
        beforeEach();
        std::string prefix;
        std::string name;
        std::string records;
        if (!splitName(entry.name, prefix, name)) {
            records += paxRecord("path", entry.name);
            name = entry.name.substr(0, 100);
            prefix.clear();
        }
        if (entry.target.size() > 100)
            records += paxRecord("linkpath", entry.target);
        if (!records.empty()) {
            gzip.write(tarHeader("PaxHeaders/" + name.substr(0, 89), "", 0644, records.size(),
                                 entry.modified, 'x', ""));
            gzip.write(records + padding(records.size()));
        }
        const std::uintmax_t size = entry.kind == ArchiveEntry::Kind::File ? entry.size : 0;
        gzip.write(tarHeader(name, prefix, entry.mode, size, entry.modified, typeFlag(entry.kind),
                             entry.target.substr(0, 100)));
        if (entry.kind != ArchiveEntry::Kind::File)
            continue;
        Source source(entry);
        std::uintmax_t read = 0;
        for (std::string chunk = source.next(); !chunk.empty(); chunk = source.next()) {
            read += chunk.size();
            if (read > entry.size)
                throw std::runtime_error(entry.source.string() + " grew while it was archived.");
            gzip.write(chunk);
        }
        if (read != entry.size)
            throw std::runtime_error(entry.source.string() + " shrank while it was archived.");
        gzip.write(padding(entry.size));
    }
    gzip.write(std::string(2 * kBlock, '\0'));
    gzip.finish();
}

} // namespace bundle_make
