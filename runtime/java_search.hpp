// The system Java search: the applet plug-in's JRE and the JDKs that java_home
// reports, by major version.
#pragma once

#include "platform/platform.hpp"

#include <optional>
#include <string>

namespace runtime {

inline constexpr const char *kAppletPluginHome =
    "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home";
inline constexpr const char *kJavaHomeTool = "/usr/libexec/java_home";
inline constexpr int kLowestRequiredVersion = 7;

// A version text's major version: "1.8.0_231" -> 8, "11.0.2" -> 11, absent -> 0.
int extractMajorVersion(const std::optional<std::string> &version);

std::optional<std::string> findJavaDylib(platform::Platform &platform,
                                         const std::optional<std::string> &jvmRequired,
                                         bool jrePreferred, bool jdkPreferred, bool isDebugging,
                                         bool exactVersion);
std::optional<std::string> findJREDylib(platform::Platform &platform, int required,
                                        bool isDebugging, bool exactVersion);
std::optional<std::string> findJDKDylib(platform::Platform &platform, int required,
                                        bool isDebugging, bool exactVersion);

} // namespace runtime
