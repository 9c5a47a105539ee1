// The system Java search: the applet plug-in's JRE and the JDKs that java_home
// reports, by major version. Each probe runs one system tool and reads its output
// (and the reported JDK's release file); a probe that fails logs why and counts as
// finding nothing.
#pragma once

#include "formats/object_file/object_file.hpp"
#include "platform/platform.hpp"
#include "runtime/version_parsing.hpp"

#include <optional>
#include <string>

namespace runtime {

inline constexpr const char *kAppletPluginHome =
    "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home";
inline constexpr const char *kJavaHomeTool = "/usr/libexec/java_home";
inline constexpr int kLowestRequiredVersion = 7;

// The applet plug-in's java, which the JRE probe runs with "-version".
std::string jreProbeTool();

// The home of a system runtime whose major version meets `jvmRequired` (raised to at
// least 7), or absent. The JRE probe runs first unless a JDK is preferred; the JDK
// probe runs next unless a JRE is preferred. A runtime whose libjli has no slice for
// `machine` is passed over, with a line saying so: the JDK probe then asks java_home
// for a JDK of that architecture, and only when no runtime has one is the first
// passed over taken (its load then fails with the loader's reason).
std::optional<std::string>
findJavaDylib(platform::Platform &platform, const std::optional<std::string> &jvmRequired,
              bool jrePreferred, bool jdkPreferred, bool isDebugging, bool exactVersion,
              const object_file::Machine &machine = object_file::thisMachine());

// The applet plug-in home when its java reports a qualifying version, else absent.
// When the probe's answer names a home ("java.home = …", as the Linux stand-in for
// the plug-in's java prints), that home is the result instead.
std::optional<std::string> findJREDylib(platform::Platform &platform, int required,
                                        bool isDebugging, bool exactVersion);

// The home java_home reports when its version qualifies, with "jre" appended when
// that home holds a jre folder (a Java 8 JDK); else absent. The version is the
// JAVA_VERSION of the home's release file, else what follows "jdk1." or "jdk-" in
// the reported path.
// With `architecture`, java_home is asked with its filter (-a) for a JDK of that
// architecture.
std::optional<std::string>
findJDKDylib(platform::Platform &platform, int required, bool isDebugging, bool exactVersion,
             const std::optional<std::string> &architecture = std::nullopt);

} // namespace runtime
