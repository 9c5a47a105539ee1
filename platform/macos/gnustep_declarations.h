// Apple's declarations of the few Foundation methods that GNUstep's headers lack,
// for tools/check-macos-provider, which compiles this provider against GNUstep on
// Linux. A real build for macOS never includes this file: the SDK declares all of it.
#pragma once

#ifndef GNUSTEP
#error "gnustep_declarations.h is for the syntax check against GNUstep only"
#endif

#import <Foundation/NSAppleEventDescriptor.h>
#import <Foundation/NSAppleScript.h>
#import <Foundation/NSData.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSError.h>
#import <Foundation/NSString.h>

// GNUstep declares NSAppleScript without any method.
@interface NSAppleScript (AppleDeclarations)
- (id)initWithSource:(NSString *)source;
- (NSAppleEventDescriptor *)executeAndReturnError:(NSDictionary **)errorInfo;
@end

// GNUstep has only the forms of NSData's file reading without an error. Apple's
// options are NSDataReadingOptions, an NSUInteger.
@interface NSData (AppleDeclarations)
+ (id)dataWithContentsOfFile:(NSString *)path options:(NSUInteger)options error:(NSError **)error;
@end
