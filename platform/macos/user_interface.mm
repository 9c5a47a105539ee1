// The user: log lines (NSLog), the critical alert (NSAlert), the modifier keys
// (NSEvent), the privileged relaunch's script (NSAppleScript), work sent to the main
// thread (the main dispatch queue), and the autorelease pool around a run of main.
#include "platform/macos/macos_platform.hpp"
#include "platform/macos/value_conversion.hpp"

#import <AppKit/AppKit.h>

#include <exception>

#ifdef GNUSTEP
#include "platform/macos/gnustep_declarations.h"
#else
#include <dispatch/dispatch.h>
#endif

namespace platform::macos {

namespace {

constexpr NSUInteger kCriticalAlertStyle = 2; // NSAlertStyleCritical

// The work and what it threw, carried across the main queue and back.
struct MainThreadWork {
    const std::function<void()> *work;
    std::exception_ptr failure;
};

void runWork(void *context) {
    auto *call = static_cast<MainThreadWork *>(context);
    // Nothing may unwind through the dispatch queue: the failure is handed back to the
    // waiting thread, which throws it there.
    try {
        (*call->work)();
    } catch (...) {
        call->failure = std::current_exception();
    }
}

} // namespace

void MacosPlatform::runOnMainThread(const std::function<void()> &work) {
    if ([NSThread isMainThread]) {
        work();
        return;
    }
    // A runtime that runs main again on its own thread parks the first thread in its
    // run loop, which serves the main queue: the work runs there while this thread
    // waits for it.
    MainThreadWork call{&work, nullptr};
    dispatch_sync_f(dispatch_get_main_queue(), &call, runWork);
    if (call.failure)
        std::rethrow_exception(call.failure);
}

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
    // An alert runs modally for the application object. A process that has made none
    // yet has no activation policy that lets it come forward (started from a shell, it
    // is prohibited from it), and an inactive application's alert opens behind the
    // windows of the active one.
    NSApplication *application = [NSApplication sharedApplication];
    if ([application activationPolicy] == NSApplicationActivationPolicyProhibited)
        [application setActivationPolicy:NSApplicationActivationPolicyRegular];
    // From macOS 14 the flag of the older call has no effect and the call is
    // deprecated; activate asks for the same.
    if (@available(macOS 14, *))
        [application activate];
    else
        [application activateIgnoringOtherApps:YES];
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
