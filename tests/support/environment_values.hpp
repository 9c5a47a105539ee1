// Variables of the test process's own environment set or unset for the length of a
// scope, then put back as they were.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace testing_support {

class EnvironmentValues {
  public:
    EnvironmentValues() = default;
    EnvironmentValues(const EnvironmentValues &) = delete;
    EnvironmentValues &operator=(const EnvironmentValues &) = delete;
    ~EnvironmentValues();

    // A null value unsets the variable.
    void set(const char *name, const char *value);

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace testing_support
