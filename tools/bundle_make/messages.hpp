// What bundle-make tells the packager on standard error while it works: warnings,
// which always show, each beginning "warning:" after the program's name, so that one
// search finds them all; a line as each long step begins, and the time it all took,
// unless --quiet; and with --verbose the command of each JDK tool it runs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bundle_make {

enum class Verbosity { Quiet, Normal, Verbose };

// For the rest of the process; Normal until set.
void setVerbosity(Verbosity verbosity);

// Whether --verbose asked for the details as well.
bool isVerbose();

// "bundle-make: warning: TEXT" and a line end.
void warn(const std::string &text);

// "bundle-make: TEXT" as a step that takes a while begins (copying a runtime, jdeps,
// jlink, a training run).
void progress(const std::string &text);

// "bundle-make: running: ARGUMENTS", each argument quoted for a shell where it needs
// it, with --verbose.
void showCommand(const std::vector<std::string> &arguments);

// "bundle-make: done in N.N s" once the bundle is made, when a progress line was
// shown: a make without a long step stays as quiet as it was quick.
void reportElapsed(std::chrono::steady_clock::duration elapsed);

// An argument as a POSIX shell reads it back: as it is when it holds only characters
// no shell treats specially, else in single quotes.
std::string shellQuoted(const std::string &argument);

} // namespace bundle_make
