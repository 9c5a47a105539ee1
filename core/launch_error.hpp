// A failure that stops the launch: a name and a reason the user sees in the alert.
#pragma once

#include <stdexcept>
#include <string>

namespace core {

inline constexpr const char *kJavaLaunchError = "JavaLaunchError";

class LaunchError : public std::runtime_error {
  public:
    LaunchError(std::string name, std::string reason)
        : std::runtime_error(reason), name_(std::move(name)), reason_(std::move(reason)) {}
    const std::string &name() const { return name_; }
    const std::string &reason() const { return reason_; }

  private:
    std::string name_;
    std::string reason_;
};

} // namespace core
