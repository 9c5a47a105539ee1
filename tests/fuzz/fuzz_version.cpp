// libFuzzer entry for the version parsing: any bytes as a version text, as the
// standard error of java -version and as the standard output of java_home.
#include "core/major_version.hpp"
#include "core/text.hpp"
#include "runtime/version_parsing.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);

    core::extractMajorVersion(text);

    try {
        if (auto version = runtime::jreVersionText(text)) {
            // The version text lies inside the output and holds no double quote.
            if (version->find('"') != std::string::npos || text.find(*version) == std::string::npos)
                std::abort();
            core::extractMajorVersion(version);
        }
    } catch (const std::runtime_error &) {
        // no closing quote: a failure the probe reports
    }

    try {
        if (auto version = runtime::jdkVersionText(text)) {
            if (version->find('/') != std::string::npos || text.find(*version) == std::string::npos)
                std::abort();
            core::extractMajorVersion(version);
        }
    } catch (const std::runtime_error &) {
        // no "/" after the version: a failure the probe reports
    }

    core::trimWhiteSpace(text);
    return 0;
}
