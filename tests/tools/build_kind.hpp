// What kind of build the tests run in, where that changes what the launcher is: under
// the sanitizers it is larger and keeps the shared C++ runtime their interceptors
// expect; unoptimised it is larger too.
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

// Whether the compiler optimised the build (GCC and clang define __OPTIMIZE__ from -O1
// up, for -Os and -Og too). The tests are compiled with the launcher's flags, so this
// tells how the launcher was compiled as well: unoptimised (Debug), its code is about
// twice as large.
#if defined(__OPTIMIZE__)
inline constexpr bool kOptimizedBuild = true;
#else
inline constexpr bool kOptimizedBuild = false;
#endif

} // namespace tools_test
