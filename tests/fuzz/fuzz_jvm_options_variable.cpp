// Feeds arbitrary bytes to the reading of a JVM options variable: it gives a list or
// refuses an unclosed quote, never crashes or overruns, and no option it gives holds
// white space unless a quote put it there.
#include "formats/jvm_options_variable.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string value(reinterpret_cast<const char *>(data), size);
    const auto options = formats::splitJvmOptionsVariable(value);
    if (options && value.find_first_of("'\"") == std::string::npos)
        for (const std::string &option : *options)
            if (option.empty() || option.find_first_of(" \t\n\v\f\r") != std::string::npos)
                __builtin_trap();
    return 0;
}
