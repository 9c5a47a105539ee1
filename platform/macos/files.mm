// Files and folders (NSFileManager, mkstemps, and the plain POSIX copy).
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"
#include "sys/file_copy.hpp"

#include <cstdlib>
#include <unistd.h>

namespace platform::macos {

namespace {

NSFileManager *fileManager() {
    return [NSFileManager defaultManager];
}

bool isFolderItself(NSString *path) {
    // attributesOfItemAtPath: does not follow a link, so a link to a folder is a file.
    NSDictionary *attributes = [fileManager() attributesOfItemAtPath:path error:NULL];
    return [[attributes objectForKey:NSFileType] isEqual:NSFileTypeDirectory];
}

} // namespace

FileKind MacosPlatform::fileKind(const std::string &path) {
    BOOL isDirectory = NO;
    if (![fileManager() fileExistsAtPath:toNSString(path) isDirectory:&isDirectory])
        return FileKind::Missing;
    return isDirectory ? FileKind::Directory : FileKind::File;
}

std::optional<std::vector<std::string>> MacosPlatform::directoryContents(const std::string &path) {
    NSArray *names = [fileManager() contentsOfDirectoryAtPath:toNSString(path) error:NULL];
    if (names == nil)
        return std::nullopt;
    return toStrings(names);
}

bool MacosPlatform::removeFile(const std::string &path) {
    NSString *item = toNSString(path);
    // removeItemAtPath: would take a whole folder with it; only files are removed here.
    if (isFolderItself(item))
        return false;
    return [fileManager() removeItemAtPath:item error:NULL];
}

std::optional<std::string> MacosPlatform::copyFile(const std::string &from, const std::string &to) {
    // Not copyItemAtURL:, which gives the copy the source's permissions: the copy in
    // the temporary folder is the user's alone, as on Linux, and nothing planted at the
    // destination is followed.
    return sys::copyToNewFile(from, to);
}

std::optional<std::string> MacosPlatform::createUniqueFile(const std::string &pathTemplate,
                                                           int suffixLength) {
    if (suffixLength < 0 || pathTemplate.size() < static_cast<std::size_t>(suffixLength) + 6)
        return std::nullopt;
    std::string buffer = pathTemplate; // mkstemps writes the unique name into it
    int fd = ::mkstemps(buffer.data(), suffixLength);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return buffer;
}

} // namespace platform::macos
