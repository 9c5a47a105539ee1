#include "support/environment_values.hpp"

#include <cstdlib>

namespace testing_support {

void EnvironmentValues::set(const char *name, const char *value) {
    if (!saved_.contains(name)) {
        const char *old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

EnvironmentValues::~EnvironmentValues() {
    for (const auto &[name, old] : saved_) {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

} // namespace testing_support
