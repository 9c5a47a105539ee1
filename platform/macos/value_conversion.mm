#include "platform/macos/value_conversion.hpp"

#include <cstdint>
#include <cstring>

namespace platform::macos {

namespace {

// A property-list boolean is an NSNumber whose type is char ("c"; "B" where the
// compiler's BOOL is a real bool). The property-list readers make no other char
// numbers, so the type tells booleans from integers.
bool isBoolean(NSNumber *number) {
    const char *type = [number objCType];
    return std::strcmp(type, "c") == 0 || std::strcmp(type, "B") == 0;
}

bool isReal(NSNumber *number) {
    const char *type = [number objCType];
    return std::strcmp(type, "f") == 0 || std::strcmp(type, "d") == 0;
}

formats::Value numberValue(NSNumber *number) {
    if (isBoolean(number))
        return formats::Value(static_cast<bool>([number boolValue]));
    if (isReal(number))
        return formats::Value([number doubleValue]);
    return formats::Value(static_cast<std::int64_t>([number longLongValue]));
}

formats::Value dateValue(NSDate *date) {
    return formats::Value(formats::Date{[date timeIntervalSinceReferenceDate]});
}

formats::Value dataValue(NSData *data) {
    const auto *bytes = static_cast<const std::uint8_t *>([data bytes]);
    return formats::Value(formats::Data{std::vector<std::uint8_t>(bytes, bytes + [data length])});
}

formats::Value arrayValue(NSArray *array) {
    formats::Array values;
    values.reserve([array count]);
    for (NSUInteger i = 0; i < [array count]; ++i)
        values.push_back(toValue([array objectAtIndex:i]));
    return formats::Value(std::move(values));
}

std::string keyText(id key) {
    if ([key isKindOfClass:[NSString class]])
        return toString(key);
    return toString([key description]);
}

} // namespace

NSString *toNSString(const std::string &text) {
    NSString *string = [[NSString alloc] initWithBytes:text.data()
                                                length:text.size()
                                              encoding:NSUTF8StringEncoding];
    if (string == nil)
        string = [[NSString alloc] initWithBytes:text.data()
                                          length:text.size()
                                        encoding:NSISOLatin1StringEncoding];
    return [string autorelease];
}

std::string toString(NSString *text) {
    const char *utf8 = text == nil ? nullptr : [text UTF8String];
    return utf8 ? std::string(utf8) : std::string();
}

std::optional<std::string> toOptionalString(NSString *text) {
    if (text == nil)
        return std::nullopt;
    return toString(text);
}

NSArray *toNSArray(const std::vector<std::string> &texts) {
    NSMutableArray *array = [NSMutableArray arrayWithCapacity:texts.size()];
    for (const std::string &text : texts)
        [array addObject:toNSString(text)];
    return array;
}

std::vector<std::string> toStrings(NSArray *texts) {
    std::vector<std::string> result;
    for (NSUInteger i = 0; i < [texts count]; ++i)
        result.push_back(keyText([texts objectAtIndex:i]));
    return result;
}

formats::Value toValue(id object) {
    if ([object isKindOfClass:[NSString class]])
        return formats::Value(toString(object));
    if ([object isKindOfClass:[NSNumber class]])
        return numberValue(object);
    if ([object isKindOfClass:[NSDate class]])
        return dateValue(object);
    if ([object isKindOfClass:[NSData class]])
        return dataValue(object);
    if ([object isKindOfClass:[NSArray class]])
        return arrayValue(object);
    if ([object isKindOfClass:[NSDictionary class]])
        return formats::Value(toDictionary(object));
    // Property lists hold nothing else; anything that slips in is kept as its text.
    return formats::Value(toString([object description]));
}

formats::Dictionary toDictionary(NSDictionary *dictionary) {
    formats::Dictionary result;
    NSArray *keys = [dictionary allKeys];
    for (NSUInteger i = 0; i < [keys count]; ++i) {
        id key = [keys objectAtIndex:i];
        result.set(keyText(key), toValue([dictionary objectForKey:key]));
    }
    return result;
}

std::string describeError(NSError *error) {
    if (error == nil)
        return "unknown error";
    return toString([error description]);
}

} // namespace platform::macos
