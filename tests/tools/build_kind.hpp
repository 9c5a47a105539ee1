// What kind of build the tests run in, where that changes what the launcher is: under
// the sanitizers it is larger and keeps the shared C++ runtime their interceptors
// expect.
#pragma once

namespace tools_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

} // namespace tools_test
