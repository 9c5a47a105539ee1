#include "launcher/jli_call.hpp"

#include "launcher/entry.hpp"

namespace launcher {

int callJLILaunch(core::JLILaunchFunction entry, int argc, char **argv, const char *appClassPath) {
    // No JVM arguments of the launcher's own, one (possibly null) application class
    // path entry, empty version texts, "java" as program and launcher name, and no
    // java args, class path wildcards, javaw mode or ergonomics class.
    const char *jargv[] = {nullptr};
    const char *appclassv[] = {appClassPath};
    ++launchCount;
    return entry(argc, argv, 1, jargv, 1, appclassv, "", "", "java", "java", 0, 0, 0, 0);
}

} // namespace launcher
