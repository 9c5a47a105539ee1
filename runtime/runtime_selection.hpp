// The runtime step: choose the runtime (in the bundle, or found on the system), load its
// libjli and resolve JLI_Launch.
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"

#include <optional>
#include <string>

namespace runtime {

// Reads JVMRuntime, JVMVersion, the JRE/JDK preferences and JVMJNLPLauncher, chooses
// the runtime, and sets runtimePath, dylibPath, runtimeHome, the library handle and
// jliLaunch.
// Throws the runtime load error (a LaunchError with a localized reason) when no
// JLI_Launch can be resolved.
void selectAndLoadRuntime(core::LaunchState &state, platform::Platform &platform);

// The libjli of a runtime folder placed in the bundle: Contents/Home/jre/lib/jli,
// then Contents/Home/lib/jli, then Contents/Home/lib (Java 12 and later), then a Linux
// Java 8's Contents/Home/jre/lib/<arch>/jli and Contents/Home/lib/<arch>/jli (arch as
// the JDK names this machine: amd64, aarch64, ...); in each folder libjli.dylib, else
// libjli.so; the first that is a file. Absent when none is.
std::optional<std::string> findBundledDylib(platform::Platform &platform,
                                            const std::string &runtimePath);

// The libjli of a system runtime home: in lib/jli, else in lib, else in a Linux Java
// 8's lib/<arch>/jli, libjli.dylib or else libjli.so, the first that is a file;
// lib/jli/libjli.dylib (whose load then fails) when none is.
std::string systemDylibPath(platform::Platform &platform, const std::string &runtimePath);

// The home of the runtime a libjli belongs to: the folder above the lib folder that
// holds it, directly (lib/libjli.so), in jli (lib/jli/libjli.so) or in an
// architecture's folder (lib/amd64/jli/libjli.so). The library's own folder when the
// path has no lib folder in those places.
std::string runtimeHomeOf(const std::string &libraryPath);

// The reason shown when the runtime cannot be loaded, from the bundle's localized
// texts.
std::string runtimeLoadErrorReason(const core::LaunchState &state, platform::Platform &platform);

} // namespace runtime
