// The option steps: options, default options with the user's
// overrides (and a start-up cache the JVM could not use left out), arguments, the JAR
// launcher, the main class and its check.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

namespace command {

void readOptions(core::LaunchState &state, platform::Platform &platform);

// The options that decide where the application's JVM keeps its preferences, and so
// which store holds the user's overrides, in the order the JVM takes them (a later
// setting wins): JAVA_TOOL_OPTIONS, then `state.options` and the bundle's
// `defaultOptions` with their placeholders replaced as the argument vector will hold
// them, then _JAVA_OPTIONS. A variable's value has "$APP_ROOT" replaced, as the
// environment step replaces it before the JVM reads it; one with an unclosed quote
// gives nothing (the JVM does not start with it).
std::vector<std::string> jvmOptionsInTheJvmsOrder(const core::LaunchState &state,
                                                  const formats::Dictionary &defaultOptions,
                                                  platform::Platform &platform);
void readArgumentsAndMainClass(core::LaunchState &state, platform::Platform &platform);
void checkMainClass(core::LaunchState &state, platform::Platform &platform);
void logMainClass(core::LaunchState &state, platform::Platform &platform);

} // namespace command
