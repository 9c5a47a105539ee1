// Linux stand-ins for the two system tools the Java search runs: macOS's java_home
// and the applet plug-in's java. Linux has neither, so each answers, in the real
// tool's own output form, from the Java runtimes really installed here. Where a real
// tool is at its fixed path after all, that tool runs instead.
#pragma once

#include "sys/child_process.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform::posix {

inline constexpr const char *kJavaHomeToolPath = "/usr/libexec/java_home";
inline constexpr const char *kPlugInJavaPath =
    "/Library/Internet Plug-Ins/JavaAppletPlugin.plugin/Contents/Home/bin/java";
// Where the java of the JRE stand-in is taken from when PATH has none.
inline constexpr const char *kDefaultJavaPath = "/usr/bin/java";

// The folders whose entries the java_home stand-in takes as Java homes: the
// distributions' /usr/lib/jvm and /usr/lib64/jvm, Oracle's packages' /usr/java and
// the Temurin container images' /opt/java.
const std::vector<std::string> &javaHomeFolders();

// What the java_home stand-in answers to `allArgs` ("-v" and a version pattern such as
// "1.17+", "1.17" or "17"; no arguments ask for any version; java_home's "-a ARCH"
// before them takes only a JDK whose libjli has a slice of that architecture, in the
// object format's words): the real path of the
// newest JDK among the entries of `folders` whose major version matches, on standard
// output; "Unable to find any JVMs matching version …" on standard error and exit
// status 1 when none does. A JDK is a folder holding bin/java and bin/javac, whose
// release file names its version.
sys::ChildResult answerJavaHome(const std::vector<std::string> &allArgs,
                                const std::vector<std::string> &folders);

// What the stand-in for the plug-in's `java -version` answers: for the system's
// default java (`javaOnPath`, else `fallback`), its links resolved, the line
// `java version "<JAVA_VERSION>"` from its home's release file, and its home as a
// line `java.home = <home>` (the form java prints its settings in), on standard error.
// Throws std::runtime_error, as a tool that cannot start does, when there is no such
// java or its home does not tell its version.
sys::ChildResult answerPlugInJava(const std::vector<std::string> &args,
                                  const std::optional<std::string> &javaOnPath,
                                  const std::string &fallback = kDefaultJavaPath);

// The stand-in's answer when `path` is one of the two tools and nothing is at that
// path; absent otherwise (the tool at the path is then run as any other).
std::optional<sys::ChildResult> answerJavaToolStandIn(const std::string &path,
                                                      const std::vector<std::string> &args);

} // namespace platform::posix
