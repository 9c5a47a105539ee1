#include "tools/bundle_make/bundle_archive.hpp"

#include "tools/bundle_make/archive_entries.hpp"
#include "tools/bundle_make/archive_writers.hpp"
#include "tools/bundle_make/stop_request.hpp"
#include "tools/bundle_make/usage_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

// A new file beside the archive's place, removed unless it is renamed into place.
class PartialFile {
  public:
    explicit PartialFile(const fs::path &archive) {
        std::string name = archive.filename().string();
        name.insert(0, 1, '.');
        name += ".bundle-make-XXXXXX";
        std::string pattern = (archive.parent_path() / name).string();
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0)
            throw std::runtime_error("cannot make a file beside " + archive.string() + ": " +
                                     std::strerror(errno));
        // As a new file is made: the umask decides.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(descriptor, 0666 & ~mask);
        path_ = pattern;
        file_ = ::fdopen(descriptor, "wb");
        if (!file_) {
            ::close(descriptor);
            ::unlink(path_.c_str());
            throw std::runtime_error("cannot write " + path_.string());
        }
    }
    ~PartialFile() {
        if (file_)
            std::fclose(file_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    std::FILE *file() const { return file_; }

    void renameTo(const fs::path &archive) {
        std::FILE *file = file_;
        file_ = nullptr;
        if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0 || std::fclose(file) != 0)
            throw std::runtime_error("cannot write " + archive.string() + ": " +
                                     std::strerror(errno));
        fs::rename(path_, archive);
        renamed_ = true;
    }

  private:
    fs::path path_;
    std::FILE *file_ = nullptr;
    bool renamed_ = false;
};

} // namespace

ArchiveFormat archiveFormatOf(const std::string &given) {
    if (given.ends_with(".zip"))
        return ArchiveFormat::Zip;
    if (given.ends_with(".tar.gz") || given.ends_with(".tgz"))
        return ArchiveFormat::TarGz;
    throw UsageError("--archive " + given +
                     " names neither a .zip nor a .tar.gz (or .tgz) file, the two kinds "
                     "bundle-make writes.");
}

void writeArchive(const fs::path &bundle, const std::string &topName, const fs::path &archive,
                  ArchiveFormat format) {
    StopSignals stopSignals;
    const std::vector<ArchiveEntry> entries = archiveEntries(bundle, topName);
    PartialFile partial(archive);
    const std::string doing = "writing the archive " + archive.string();
    const auto beforeEach = [&doing] { stopIfAsked(doing); };
    if (format == ArchiveFormat::Zip)
        writeZip(entries, partial.file(), beforeEach);
    else
        writeTarGz(entries, partial.file(), beforeEach);
    stopIfAsked(doing);
    partial.renameTo(archive);
}

} // namespace bundle_make
