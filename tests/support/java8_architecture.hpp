// The name a Linux Java 8 gives the test machine's architecture, the folder under its
// lib/ that holds jli/libjli.so (jre/lib/amd64/jli/libjli.so); none for a machine the
// tests do not know, where a test of that layout skips.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

inline std::optional<std::string> java8ArchitectureName() {
#if defined(__x86_64__)
    return "amd64";
#elif defined(__aarch64__)
    return "aarch64";
#else
    return std::nullopt;
#endif
}

} // namespace testing_support
