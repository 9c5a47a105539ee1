// What the command-content tests share: a bundle in a real temporary folder, the fake
// platform pointed at it, a launch state as the earlier steps leave it, and the
// command steps run from the launcher's own list of steps.
#pragma once

#include "command/class_path.hpp"
#include "command/jnlp_mode.hpp"
#include "command/options.hpp"
#include "command/program_arguments.hpp"
#include "command/system_properties.hpp"
#include "core/launch_error.hpp"
#include "core/launch_state.hpp"
#include "launcher/launch.hpp"

#include "support/fake_platform.hpp"
#include "support/launch_entries.hpp"
#include "support/temp_dir.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace command_testing {

using testing_support::textOf;
using testing_support::textsOf;

struct CommandFixture {
    testing_support::TempDir dir;
    testing_support::FakePlatform fake;
    core::LaunchState state;
    std::string bundle;
    std::string javaDir;

    CommandFixture() {
        bundle = dir.mkdir("App.app").string();
        javaDir = bundle + "/Contents/Java";
        fake.bundle = bundle;
        fake.tempDir = dir.mkdir("tmp").string();
        state.bundlePath = bundle;
    }

    void set(const std::string &key, formats::Value value) {
        state.info.set(key, std::move(value));
    }

    // From the class-path start to its assembly, the launch's own steps.
    void runClassPathAndOptionSteps() {
        launcher::runLaunchSteps(state, fake, command::startClassPath, command::assembleClassPath);
    }

    // From the class-path start to the environment's expansion.
    void runAllSteps() {
        launcher::runLaunchSteps(state, fake, command::startClassPath, command::expandEnvironment);
    }
};

// The launch error a call raises, or absent when it returns.
template <class Call> std::optional<core::LaunchError> errorOf(Call &&call) {
    try {
        call();
    } catch (const core::LaunchError &error) {
        return error;
    }
    return std::nullopt;
}

inline formats::Array texts(std::initializer_list<const char *> items) {
    formats::Array array;
    for (const char *item : items)
        array.emplace_back(item);
    return array;
}

inline formats::Dictionary
textDictionary(std::initializer_list<std::pair<const char *, const char *>> items) {
    formats::Dictionary dictionary;
    for (const auto &[key, value] : items)
        dictionary.set(key, formats::Value(value));
    return dictionary;
}

} // namespace command_testing
