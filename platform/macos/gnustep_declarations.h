// Apple's declarations of the few methods and functions that GNUstep's headers lack,
// each under the SDK header it mirrors, for tools/check-macos-provider, which
// compiles this provider against GNUstep on Linux. A real build for macOS never
// includes this file: the SDK declares all of it.
#pragma once

#ifndef GNUSTEP
#error "gnustep_declarations.h is for the syntax check against GNUstep only"
#endif

#import <AppKit/NSApplication.h>
#import <AppKit/NSRunningApplication.h>
#import <Foundation/NSAppleEventDescriptor.h>
#import <Foundation/NSAppleScript.h>
#import <Foundation/NSData.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSError.h>
#import <Foundation/NSFileHandle.h>
#import <Foundation/NSString.h>
#import <Foundation/NSTask.h>
#import <Foundation/NSURL.h>

// Foundation/NSAppleScript.h. GNUstep declares NSAppleScript without any method.
@interface NSAppleScript (AppleDeclarations)
- (id)initWithSource:(NSString *)source;
- (NSAppleEventDescriptor *)executeAndReturnError:(NSDictionary **)errorInfo;
@end

// Foundation/NSData.h. GNUstep has only the forms of file reading without an error. Apple's
// options are NSDataReadingOptions, an NSUInteger.
@interface NSData (AppleDeclarations)
+ (id)dataWithContentsOfFile:(NSString *)path options:(NSUInteger)options error:(NSError **)error;
@end

// AppKit/NSApplication.h. GNUstep has the policy type (NSRunningApplication.h) but
// not NSApplication's property.
@interface NSApplication (AppleDeclarations)
- (NSApplicationActivationPolicy)activationPolicy;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@end

// AppKit/NSApplication.h, macOS 14.
@interface NSApplication (AppleActivation)
- (void)activate;
@end

// Foundation/NSTask.h, macOS 10.13: the executable as a URL, and a launch that reports
// a failure as an error instead of an exception.
@interface NSTask (AppleDeclarations)
- (void)setExecutableURL:(NSURL *)url;
- (BOOL)launchAndReturnError:(NSError **)error;
@end

// Foundation/NSFileHandle.h, macOS 10.15.
@interface NSFileHandle (AppleDeclarations)
- (BOOL)closeAndReturnError:(NSError **)error;
@end

// mach-o/dyld.h: the path the program was started by.
extern "C" int _NSGetExecutablePath(char *buffer, uint32_t *size);

// dispatch/queue.h: GNUstep comes without libdispatch. The queue is an opaque handle
// here; what the check needs is the functions' forms.
extern "C" {
typedef struct dispatch_queue_s *dispatch_queue_t;
typedef void (*dispatch_function_t)(void *);
dispatch_queue_t dispatch_get_main_queue(void);
void dispatch_sync_f(dispatch_queue_t queue, void *context, dispatch_function_t work);
}
