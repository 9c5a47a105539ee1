#include "command/jnlp_mode.hpp"

#include "core/debug_log.hpp"
#include "core/launch_error.hpp"
#include "core/text.hpp"
#include "sys/path_text.hpp"

namespace command {

namespace {

constexpr const char *kJnlpMainClass = "com.sun.javaws.Main";

[[noreturn]] void failCopy(platform::Platform &platform, const std::string &description) {
    platform.log("Error: " + description);
    throw core::LaunchError("Error while copying JNLP File", "File copy error");
}

// Where the JNLP file is taken from: the bundle's own folder first, then the Java
// folder (not tested; a missing file there fails the copy).
std::string jnlpSource(const core::LaunchState &state, platform::Platform &platform,
                       const std::string &fileName) {
    std::string inBundle = sys::appendPathComponent(state.bundlePath, fileName);
    if (platform.fileKind(inBundle) != platform::FileKind::Missing)
        return inBundle;
    return sys::appendPathComponent(state.javaDirectory, fileName);
}

// Copies the JNLP file to a fresh name in the temporary folder, returning the copy's
// path. The reserved empty file is removed first; the copy then creates the name anew,
// exclusively and privately, so anything planted there in between (a link, another
// file) makes the copy fail instead of being followed or overwritten.
std::string copyJnlpFile(const core::LaunchState &state, platform::Platform &platform) {
    auto copyPath = tmpFile(platform);
    if (!copyPath)
        failCopy(platform, "No temporary file for the JNLP copy could be created in " +
                               platform.temporaryDirectory() + ".");
    platform.removeFile(*copyPath);
    std::string source = jnlpSource(state, platform, state.jnlpFileName.value_or(""));
    if (auto error = platform.copyFile(source, *copyPath))
        failCopy(platform, *error);
    return *copyPath;
}

} // namespace

std::optional<std::string> tmpFile(platform::Platform &platform) {
    std::string pathTemplate =
        sys::appendPathComponent(platform.temporaryDirectory(), "jnlpFile.XXXXXX.jnlp");
    auto created = platform.createUniqueFile(pathTemplate, 5); // 5 = length of ".jnlp"
    if (!created)
        core::debugLog(platform, core::kTmpFileTag, "Error while creating tmp file");
    return created;
}

void applyJnlpMode(core::LaunchState &state, platform::Platform &platform) {
    // The JNLP launcher's jars and policy live in the runtime's home, where its library
    // was found: an in-bundle runtime's Contents/Home (or Contents/Home/jre), not its
    // folder in PlugIns.
    const std::string runtime = state.runtimeHome.value_or(state.runtimePath.value_or(""));
    state.appClassPath = sys::appendPathComponent(runtime, "lib/deploy.jar");
    const auto addOption = [&state](std::string option) {
        state.options.push_back({std::move(option), {"option", "JNLP mode", std::nullopt}});
    };

    addOption("-classpath");
    addOption(*state.appClassPath);
    state.classPath.reset();
    state.mainClass =
        core::Entry{kJnlpMainClass,
                    {"main class", "JNLP mode: the runtime's JNLP launcher class", std::nullopt}};
    addOption("-Dsun.awt.warmup=true");
    addOption("-Xverify:remote");
    addOption("-Djnlpx.remove=true");
    addOption("-DtrustProxy=true");
    addOption("-Djava.security.policy=file:" + runtime + "/lib/security/javaws.policy");
    addOption("-Xbootclasspath/a:" + runtime + "/lib/javaws.jar:" + runtime +
              "/lib/deploy.jar:" + runtime + "/lib/plugin.jar");

    state.jnlpCopyPath = copyJnlpFile(state, platform);
    state.arguments.push_back(
        {*state.jnlpCopyPath, {"argument", "JNLP mode: the JNLP file's copy", std::nullopt}});
}

} // namespace command
