// The main bundle (NSBundle) and the user's defaults (NSUserDefaults).
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"
#include "sys/bundle_executable.hpp"

#include <stdexcept>

#ifdef GNUSTEP
#include "platform/macos/gnustep_declarations.h"
#endif

namespace platform::macos {

namespace {

// The main bundle, made once from the executable the shared link rule chose: NSBundle's
// own mainBundle comes from the path the program was started by without following
// links, which for a link from outside the bundle (/usr/local/bin/viewer) is the
// link's folder. Kept for the life of the process.
NSBundle *mainBundle(const std::string &executable) {
    static NSBundle *bundle = nil;
    if (bundle == nil) {
        bundle = [[NSBundle alloc] initWithPath:toNSString(sys::bundleOfExecutable(executable))];
        if (bundle == nil)
            bundle = [[NSBundle mainBundle] retain];
    }
    return bundle;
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
void checkStringsFile(NSBundle *bundle) {
    NSString *path = [bundle pathForResource:@"Localizable" ofType:@"strings"];
    if (path == nil)
        return;
    if (auto problem = propertyListProblem(path, true))
        throw std::runtime_error("The strings file " + toString(path) + " " + *problem + ".");
}

} // namespace

std::string MacosPlatform::bundlePath() {
    return toString([mainBundle(executablePath_) bundlePath]);
}

formats::Dictionary MacosPlatform::infoDictionary() {
    NSString *path = [[mainBundle(executablePath_) bundlePath]
        stringByAppendingPathComponent:@"Contents/Info.plist"];
    if ([[NSFileManager defaultManager] fileExistsAtPath:path]) {
        if (auto problem = propertyListProblem(path, false))
            throw std::runtime_error("The Info.plist " + toString(path) + " " + *problem + ".");
    }
    return toDictionary([mainBundle(executablePath_) infoDictionary]);
}

std::string MacosPlatform::builtInPlugInsPath() {
    NSString *path = [mainBundle(executablePath_) builtInPlugInsPath];
    if (path == nil)
        path = [[mainBundle(executablePath_) bundlePath]
            stringByAppendingPathComponent:@"Contents/PlugIns"];
    return toString(path);
}

std::optional<std::string> MacosPlatform::bundleIdentifier() {
    return toOptionalString([mainBundle(executablePath_) bundleIdentifier]);
}

std::string MacosPlatform::localizedString(const std::string &key) {
    NSString *wanted = toNSString(key);
    NSString *text = [mainBundle(executablePath_) localizedStringForKey:wanted value:@"" table:nil];
    // The key itself comes back when the bundle has no text for it, which is also what
    // an unreadable strings file looks like.
    if (text == nil || [text isEqualToString:wanted])
        checkStringsFile(mainBundle(executablePath_));
    return text == nil ? key : toString(text);
}

// The JDK keeps an application's preferences in its defaults whatever user.home says,
// so the JVM's options change nothing here.
std::optional<formats::Dictionary>
MacosPlatform::userDefaultsDictionary(const std::string &key, const std::vector<std::string> &) {
    NSUserDefaults *defaults = [NSUserDefaults standardUserDefaults];
    NSString *identifier = [mainBundle(executablePath_) bundleIdentifier];
    NSDictionary *stored = nil;
    // The standard defaults are those of the bundle NSBundle took for the main one;
    // when that is not this bundle (started through a link from outside), the
    // application's own domain is read by its identifier.
    if (identifier != nil &&
        ![identifier isEqualToString:[[NSBundle mainBundle] bundleIdentifier]]) {
        id value = [[defaults persistentDomainForName:identifier] objectForKey:toNSString(key)];
        if ([value isKindOfClass:[NSDictionary class]])
            stored = value;
    } else {
        stored = [defaults dictionaryForKey:toNSString(key)];
    }
    if (stored == nil)
        return std::nullopt;
    return toDictionary(stored);
}

} // namespace platform::macos
