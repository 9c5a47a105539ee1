// Which executable a process's bundle is found from, by plain POSIX, the same on Linux
// and on a Mac. A bundle's Contents/MacOS may hold a link to a launcher that several
// bundles share, and a link from elsewhere (/usr/local/bin/viewer) may lead to a
// bundle's executable; neither the running executable's real path nor the path the
// program was started by gives the bundle in both cases. So the started path is
// followed link by link, and the first path on the way that lies in a Contents/MacOS
// folder (and is the running executable) is the one the bundle comes from.
#pragma once

#include <string>

namespace sys {

// `path` made absolute against the working folder; unchanged when it already is, or
// when the working folder is unknown.
std::string absolutePath(const std::string &path);

// The executable to find the bundle from. `started` is the path the program was
// started by (execve's file name; a relative one is taken from the working folder),
// `running` the running executable's real path. The first path of the chain of links
// from `started` that lies in a Contents/MacOS folder is taken as it is, when it is the
// running executable; otherwise `running`.
std::string bundleExecutable(const std::string &started, const std::string &running);

// X for X/Contents/MacOS/executable, else the executable's own folder.
std::string bundleOfExecutable(const std::string &executable);

} // namespace sys
