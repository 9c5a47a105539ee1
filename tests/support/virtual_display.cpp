#include "support/virtual_display.hpp"

#include "sys/executable_search.hpp"

#include <chrono>

namespace testing_support {

void VirtualDisplayTest::SetUp() {
    const std::optional<std::string> xvfb = sys::findExecutableOnPath("Xvfb");
    xdotool_ = sys::findExecutableOnPath("xdotool");
    if (!xvfb || !xdotool_)
        GTEST_SKIP() << "Xvfb and xdotool are needed (Debian packages xvfb, xdotool)";
    // Xvfb writes its display number on its standard output once it accepts clients.
    sys::ChildRequest request;
    request.arguments = {*xvfb, "-displayfd", "1", "-nolisten", "tcp", "-noreset"};
    request.standardError = sys::ChildOutput::Discard;
    server_.emplace(std::move(request));
    const std::optional<std::string> number = server_->readLine(std::chrono::seconds(60));
    ASSERT_TRUE(number && !number->empty()) << "Xvfb gave no display number";
    display_ = ":" + *number;
}

void VirtualDisplayTest::TearDown() {
    server_.reset();
}

int VirtualDisplayTest::xdotool(const std::vector<std::string> &arguments) const {
    sys::ChildRequest request;
    request.arguments = {*xdotool_};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.environment = {"DISPLAY=" + display_};
    request.deadline = std::chrono::seconds(60);
    return sys::runChild(request).exitStatus.value_or(-1);
}

} // namespace testing_support
