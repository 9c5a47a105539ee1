// The user: log lines (NSLog), the critical alert (NSAlert), the modifier keys
// (NSEvent), the privileged relaunch's script (NSAppleScript), and the autorelease
// pool around a run of main.
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"

#import <AppKit/AppKit.h>

#ifdef GNUSTEP
#include "platform/macos/gnustep_declarations.h"
#endif

namespace platform::macos {

namespace {

constexpr NSUInteger kCriticalAlertStyle = 2; // NSAlertStyleCritical

} // namespace

std::optional<std::uint64_t> MacosPlatform::modifierFlags() {
    if (![NSEvent respondsToSelector:@selector(modifierFlags)])
        return std::nullopt;
    return static_cast<std::uint64_t>([NSEvent modifierFlags]);
}

bool MacosPlatform::runAppleScript(const std::string &source) {
    NSAppleScript *script = [[NSAppleScript alloc] initWithSource:toNSString(source)];
    NSDictionary *errorInfo = nil;
    // A result means the script ran; its error information is not looked at.
    bool succeeded = [script executeAndReturnError:&errorInfo] != nil;
    [script release];
    return succeeded;
}

void MacosPlatform::log(const std::string &message) {
    // The message is an argument, never the format: outside text may hold a "%".
    NSLog(@"%@", toNSString(message));
}

void MacosPlatform::showCriticalAlert(const std::string &message) {
    [NSApplication sharedApplication]; // an alert runs modally for the application object
    NSAlert *alert = [[NSAlert alloc] init];
    [alert setAlertStyle:static_cast<NSAlertStyle>(kCriticalAlertStyle)];
    [alert setMessageText:toNSString(message)];
    [alert runModal];
    [alert release];
}

void *MacosPlatform::pushAutoreleasePool() {
    return [[NSAutoreleasePool alloc] init];
}

void MacosPlatform::popAutoreleasePool(void *pool) {
    [static_cast<NSAutoreleasePool *>(pool) drain];
}

} // namespace platform::macos
