#include "tools/bundle_make/jar_modules.hpp"

#include "tools/bundle_make/stoppable_run.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace bundle_make {

namespace {

std::uint32_t little(const std::string &bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// "module-info.class" or "META-INF/versions/N/module-info.class" with N <= majorVersion.
bool isModuleDescriptor(const std::string &name, int majorVersion) {
    if (name == "module-info.class")
        return true;
    const std::string prefix = "META-INF/versions/";
    const std::string suffix = "/module-info.class";
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() <= prefix.size() + suffix.size())
        return false;
    const std::string release =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (release.find_first_not_of("0123456789") != std::string::npos || release.size() > 4)
        return false;
    return std::stoi(release) <= majorVersion;
}

} // namespace

namespace {

struct ZipEntry {
    std::string name;
    std::size_t centralNameAt = 0; // where the central directory holds the name
    std::size_t localHeaderAt = 0;
};

// The entries of the zip file's central directory, as far as they can be read.
std::vector<ZipEntry> zipEntries(const std::string &bytes) {
    constexpr std::size_t kEndRecord = 22;
    if (bytes.size() < kEndRecord)
        return {};
    // The end-of-central-directory record, found from the end (a comment may follow it).
    std::size_t end = bytes.size() - kEndRecord;
    const std::size_t lowest = bytes.size() > 0xffff + kEndRecord ? end - 0xffff : 0;
    while (little(bytes, end, 4) != 0x06054b50) {
        if (end == lowest)
            return {};
        --end;
    }
    const std::uint32_t count = little(bytes, end + 10, 2);
    std::size_t at = little(bytes, end + 16, 4);
    std::vector<ZipEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 46 > bytes.size() || little(bytes, at, 4) != 0x02014b50)
            return entries;
        const std::size_t nameLength = little(bytes, at + 28, 2);
        const std::size_t extraLength = little(bytes, at + 30, 2);
        const std::size_t commentLength = little(bytes, at + 32, 2);
        if (at + 46 + nameLength > bytes.size())
            return entries;
        entries.push_back({bytes.substr(at + 46, nameLength), at + 46, little(bytes, at + 42, 4)});
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

std::string fileBytes(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

bool declaresAnyModule(const std::vector<ZipEntry> &entries) {
    return std::any_of(entries.begin(), entries.end(), [](const ZipEntry &entry) {
        return isModuleDescriptor(entry.name, std::numeric_limits<int>::max());
    });
}

} // namespace

std::vector<std::string> zipEntryNames(const fs::path &zip) {
    std::vector<std::string> names;
    for (ZipEntry &entry : zipEntries(fileBytes(zip)))
        names.push_back(std::move(entry.name));
    return names;
}

std::optional<fs::path> classPathView(const fs::path &jar, const fs::path &folder) {
    std::string bytes = fileBytes(jar);
    const std::vector<ZipEntry> entries = zipEntries(bytes);
    if (!declaresAnyModule(entries))
        return std::nullopt;
    const std::string ending = ".class";
    for (const ZipEntry &entry : entries) {
        if (!isModuleDescriptor(entry.name, std::numeric_limits<int>::max()))
            continue;
        bytes[entry.centralNameAt + entry.name.size() - 1] = '_';
        // The entry's local header holds the same name; a header that does not is
        // left as it is (jdeps reads the central directory).
        const std::size_t local = entry.localHeaderAt;
        if (local + 30 + entry.name.size() <= bytes.size() &&
            little(bytes, local, 4) == 0x04034b50 &&
            little(bytes, local + 26, 2) == entry.name.size() &&
            bytes.compare(local + 30, entry.name.size(), entry.name) == 0)
            bytes[local + 30 + entry.name.size() - 1] = '_';
    }
    const fs::path view = folder / jar.filename();
    std::ofstream out(view, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw fs::filesystem_error("cannot write a copy of the jar for jdeps", view,
                                   std::make_error_code(std::errc::io_error));
    return view;
}

std::string jarModuleName(const fs::path &jdkHome, int majorVersion, const fs::path &jar) {
    bool declares = false;
    for (const std::string &name : zipEntryNames(jar))
        declares = declares || isModuleDescriptor(name, majorVersion);
    std::error_code error;
    const fs::path tool = jdkHome / "bin/jar";
    if (!declares || !fs::is_regular_file(tool, error))
        return {};
    // "x jar:file:///.../x.jar!/module-info.class" on its first line.
    sys::ChildResult described =
        runStoppable({tool.string(), "--describe-module", "--file", jar.string()});
    const std::string &text = described.standardOutput;
    const std::size_t space = text.find_first_of(" \n");
    if (described.exitStatus != 0 || space == std::string::npos ||
        text.compare(space, 10, " jar:file:") != 0)
        return {};
    return text.substr(0, space);
}

} // namespace bundle_make
