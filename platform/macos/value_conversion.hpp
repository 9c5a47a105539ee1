// Crossing the boundary between Foundation's objects and the core's plain C++
// values. Every Foundation value the provider hands out passes through here once.
// Objective-C++ only: the .mm files of this provider include it.
#pragma once

#ifndef __OBJC__
#error "value_conversion.hpp belongs to the Objective-C++ files of the macOS provider"
#endif

#import <Foundation/Foundation.h>

#include "formats/value.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform::macos {

// An autoreleased string of the UTF-8 text. Bytes that are not UTF-8 are read as
// Latin-1 instead, so a text is never lost to nil.
NSString *toNSString(const std::string &text);

// The UTF-8 bytes of a string; nil gives the empty text.
std::string toString(NSString *text);

// The UTF-8 bytes of a string, absent for nil.
std::optional<std::string> toOptionalString(NSString *text);

// An autoreleased array of strings.
NSArray *toNSArray(const std::vector<std::string> &texts);

// The texts of an array; nil gives none. An entry that is not a string is given by
// its description.
std::vector<std::string> toStrings(NSArray *texts);

// A property-list object as the core's value: strings, numbers (booleans kept apart
// from integers and reals), dates, data, arrays and dictionaries.
formats::Value toValue(id object);

// A dictionary as the core's dictionary; nil gives an empty one. A key that is not
// a string is given by its description.
formats::Dictionary toDictionary(NSDictionary *dictionary);

// What an error says about itself, as NSLog's %@ prints it.
std::string describeError(NSError *error);

} // namespace platform::macos
