#pragma once

#include "sys/child_process.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A test with an X server of its own: an Xvfb on a display number it picks itself,
// stopped at the end, and xdotool to press keys on it. The test is skipped, with the
// packages to install, where either program is missing.
class VirtualDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs xdotool on the display; its exit status, or -1 when it did not exit.
    int xdotool(const std::vector<std::string> &arguments) const;

    std::string display_; // ":N"

  private:
    std::optional<std::string> xdotool_;
    std::optional<sys::RunningChild> server_;
};

} // namespace testing_support
