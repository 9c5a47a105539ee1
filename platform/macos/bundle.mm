// The main bundle (NSBundle) and the user's defaults (NSUserDefaults).
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"

#include <stdexcept>

#ifdef GNUSTEP
#include "platform/macos/gnustep_declarations.h"
#endif

namespace platform::macos {

namespace {

NSBundle *mainBundle() {
    return [NSBundle mainBundle];
}

// Why the property-list file at the path is of no use, or absent when it reads as a
// dictionary. NSBundle passes over a broken file in silence; this names the fault.
std::optional<std::string> propertyListProblem(NSString *path, bool emptyIsDictionary) {
    NSError *error = nil;
    NSData *data = [NSData dataWithContentsOfFile:path options:0 error:&error];
    if (data == nil)
        return "cannot be read: " + describeError(error);
    if ([data length] == 0 && emptyIsDictionary)
        return std::nullopt;
    id root = [NSPropertyListSerialization propertyListWithData:data
                                                        options:NSPropertyListImmutable
                                                         format:NULL
                                                          error:&error];
    if (root == nil)
        return "is not a property list: " + describeError(error);
    if (![root isKindOfClass:[NSDictionary class]])
        return std::string("does not hold a dictionary");
    return std::nullopt;
}

// Throws when the bundle's strings file for the user's language is there but does not
// parse: its texts would otherwise be lost without a word.
void checkStringsFile() {
    NSString *path = [mainBundle() pathForResource:@"Localizable" ofType:@"strings"];
    if (path == nil)
        return;
    if (auto problem = propertyListProblem(path, true))
        throw std::runtime_error("The strings file " + toString(path) + " " + *problem + ".");
}

} // namespace

std::string MacosPlatform::bundlePath() {
    return toString([mainBundle() bundlePath]);
}

formats::Dictionary MacosPlatform::infoDictionary() {
    NSString *path =
        [[mainBundle() bundlePath] stringByAppendingPathComponent:@"Contents/Info.plist"];
    if ([[NSFileManager defaultManager] fileExistsAtPath:path]) {
        if (auto problem = propertyListProblem(path, false))
            throw std::runtime_error("The Info.plist " + toString(path) + " " + *problem + ".");
    }
    return toDictionary([mainBundle() infoDictionary]);
}

std::string MacosPlatform::builtInPlugInsPath() {
    NSString *path = [mainBundle() builtInPlugInsPath];
    if (path == nil)
        path = [[mainBundle() bundlePath] stringByAppendingPathComponent:@"Contents/PlugIns"];
    return toString(path);
}

std::optional<std::string> MacosPlatform::bundleIdentifier() {
    return toOptionalString([mainBundle() bundleIdentifier]);
}

std::string MacosPlatform::localizedString(const std::string &key) {
    NSString *wanted = toNSString(key);
    NSString *text = [mainBundle() localizedStringForKey:wanted value:@"" table:nil];
    // The key itself comes back when the bundle has no text for it, which is also what
    // an unreadable strings file looks like.
    if (text == nil || [text isEqualToString:wanted])
        checkStringsFile();
    return text == nil ? key : toString(text);
}

// The JDK keeps an application's preferences in its defaults whatever user.home says,
// so the JVM's options change nothing here.
std::optional<formats::Dictionary>
MacosPlatform::userDefaultsDictionary(const std::string &key, const std::vector<std::string> &) {
    NSDictionary *stored = [[NSUserDefaults standardUserDefaults] dictionaryForKey:toNSString(key)];
    if (stored == nil)
        return std::nullopt;
    return toDictionary(stored);
}

} // namespace platform::macos
