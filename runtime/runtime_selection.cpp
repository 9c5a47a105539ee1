#include "runtime/runtime_selection.hpp"

#include "core/debug_log.hpp"
#include "core/failure_text.hpp"
#include "core/info_values.hpp"
#include "core/launch_error.hpp"
#include "core/major_version.hpp"
#include "core/text.hpp"
#include "formats/info_keys.hpp"
#include "runtime/java_search.hpp"
#include "sys/path_text.hpp"

#include <algorithm>
#include <vector>

namespace runtime {

using core::debugLog;
using core::debugLogIf;
using core::kLaunchTag;
using core::LaunchState;
using core::orNull;
using sys::appendPathComponent;

namespace {

constexpr int kJnlpHighestVersion = 8;

bool isFile(platform::Platform &platform, const std::string &path) {
    return platform.fileKind(path) == platform::FileKind::File;
}

// The runtime's library in one folder: libjli.dylib, else the libjli.so that a Linux
// runtime holds in the same place, so that a system JDK or one copied into the bundle
// as it is loads without a link made for it. A Mac runtime has no .so: there the
// order changes nothing.
std::optional<std::string> libjliIn(platform::Platform &platform, const std::string &folder) {
    for (const char *name : {"libjli.dylib", "libjli.so"}) {
        std::string candidate = appendPathComponent(folder, name);
        if (isFile(platform, candidate))
            return candidate;
    }
    return std::nullopt;
}

// The name Java 8 and older give this machine's architecture on Linux (their os.arch),
// the folder under lib/ that holds jli/libjli.so there: jre/lib/amd64/jli/libjli.so.
// A library of another architecture would not load, so only the launcher's own is
// looked for. Absent on an architecture without such a runtime.
constexpr const char *kJava8Architecture =
#if defined(__x86_64__)
    "amd64";
#elif defined(__i386__)
    "i386";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__arm__)
    "arm";
#elif defined(__powerpc64__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    "ppc64le";
#elif defined(__powerpc64__)
    "ppc64";
#elif defined(__powerpc__)
    "ppc";
#elif defined(__s390x__)
    "s390x";
#elif defined(__sparc__) && defined(__arch64__)
    "sparcv9";
#elif defined(__riscv) && __riscv_xlen == 64
    "riscv64";
#elif defined(__loongarch64)
    "loongarch64";
#elif defined(__mips64) && defined(__MIPSEL__)
    "mips64el";
#elif defined(__mips__) && defined(__MIPSEL__)
    "mipsel";
#else
    nullptr;
#endif

// <home>/lib/<architecture>/jli, where a Linux Java 8 keeps its libjli.
std::vector<std::string> java8JliFolders(const std::string &home) {
    if (!kJava8Architecture)
        return {};
    return {appendPathComponent(appendPathComponent(home, "lib"),
                                std::string(kJava8Architecture) + "/jli")};
}

void readRuntimeKeys(LaunchState &state) {
    state.jvmRuntime = core::infoText(state.info, formats::info_key::JVMRuntime);
    state.jvmRequired = core::infoText(state.info, formats::info_key::JVMVersion);
    state.jrePreferred = core::infoBoolean(state.info, formats::info_key::JREPreferred);
    state.jdkPreferred = core::infoBoolean(state.info, formats::info_key::JDKPreferred);
    state.exactVersion = false;
    state.jnlpMode = state.info.contains(formats::info_key::JVMJNLPLauncher);
    state.jnlpFileName = core::infoText(state.info, formats::info_key::JVMJNLPLauncher);
}

void resolveConflictingPreferences(LaunchState &state, platform::Platform &platform) {
    if (!(state.jrePreferred && state.jdkPreferred))
        return;
    debugLog(platform, kLaunchTag,
             "Specifying both JRE- and JDK-preferred means neither is preferred");
    state.jrePreferred = false;
    state.jdkPreferred = false;
}

// The JNLP launcher class exists only up to Java 8: JNLP mode asks for exactly that
// major version, or for the older one the bundle requires.
void applyJnlpVersionRule(LaunchState &state, platform::Platform &platform) {
    if (!state.jnlpMode)
        return;
    int version = kJnlpHighestVersion;
    if (state.jvmRequired)
        version = std::min(core::extractMajorVersion(state.jvmRequired), kJnlpHighestVersion);
    state.exactVersion = true;
    state.jvmRequired = "1." + std::to_string(version);
    debugLog(platform, kLaunchTag,
             "Will Require a JVM version '" + std::to_string(version) +
                 "' due to JNLP restrictions");
}

void locateBundledRuntime(LaunchState &state, platform::Platform &platform) {
    state.runtimePath = appendPathComponent(platform.builtInPlugInsPath(), *state.jvmRuntime);
    state.dylibPath = findBundledDylib(platform, *state.runtimePath);
    debugLogIf(state.isDebugging, platform, kLaunchTag,
               "Java Runtime (" + *state.jvmRuntime + ") Relative Path: '" + *state.runtimePath +
                   "' (dylib: " + orNull(state.dylibPath) + ")");
}

void locateSystemRuntime(LaunchState &state, platform::Platform &platform) {
    state.runtimePath = findJavaDylib(platform, state.jvmRequired, state.jrePreferred,
                                      state.jdkPreferred, state.isDebugging, state.exactVersion);
    state.dylibPath.reset();
    if (state.runtimePath)
        state.dylibPath = systemDylibPath(platform, *state.runtimePath);
    // The standardized form, as the working-directory line shows it.
    std::optional<std::string> shown;
    if (state.dylibPath)
        shown = platform.standardizePath(*state.dylibPath);
    debugLogIf(state.isDebugging, platform, kLaunchTag,
               "Java Runtime Dylib Path: '" + orNull(shown) + "'");
}

void loadLibrary(LaunchState &state, platform::Platform &platform) {
    debugLog(platform, kLaunchTag, "Launchpath: " + orNull(state.dylibPath));
    if (state.dylibPath) {
        state.libraryHandle = platform.openLibrary(*state.dylibPath);
        if (state.libraryHandle)
            state.jliLaunch = reinterpret_cast<core::JLILaunchFunction>(
                platform.findSymbol(state.libraryHandle, "JLI_Launch"));
    }
    if (state.jliLaunch)
        return;

    // The loader's own words tell the failures apart that the alert cannot: a runtime
    // of another architecture, one refused by library validation, a file that is no
    // library, a library without the entry.
    if (state.dylibPath)
        if (auto loaderReason = platform.loaderError())
            debugLog(platform, kLaunchTag, "Loader error: " + *loaderReason);

    std::string reason = runtimeLoadErrorReason(state, platform);
    debugLog(platform, kLaunchTag,
             "Error launching JVM Runtime (" + orNull(state.jvmRuntime) + ") Relative Path: '" +
                 orNull(state.runtimePath) + "' (dylib: " + orNull(state.dylibPath) +
                 ")\n  error: " + reason);
    throw core::LaunchError(core::kJavaLaunchError, reason);
}

} // namespace

std::optional<std::string> findBundledDylib(platform::Platform &platform,
                                            const std::string &runtimePath) {
    const std::string home = appendPathComponent(runtimePath, "Contents/Home");
    const std::string jre = appendPathComponent(home, "jre");
    std::vector<std::string> folders = {
        appendPathComponent(jre, "lib/jli"),
        appendPathComponent(home, "lib/jli"),
        appendPathComponent(home, "lib"),
    };
    // A Linux Java 8 JDK or JRE copied in as it is.
    for (const std::string &java8 : {jre, home})
        for (std::string &folder : java8JliFolders(java8))
            folders.push_back(std::move(folder));
    for (const std::string &folder : folders)
        if (auto library = libjliIn(platform, folder))
            return library;
    return std::nullopt;
}

std::string systemDylibPath(platform::Platform &platform, const std::string &runtimePath) {
    const std::string underJli = appendPathComponent(runtimePath, "lib/jli");
    std::vector<std::string> folders = {underJli, appendPathComponent(runtimePath, "lib")};
    for (std::string &folder : java8JliFolders(runtimePath))
        folders.push_back(std::move(folder));
    for (const std::string &folder : folders)
        if (auto library = libjliIn(platform, folder))
            return *library;
    return appendPathComponent(underJli, "libjli.dylib");
}

std::string runtimeHomeOf(const std::string &libraryPath) {
    const auto parent = [](const std::string &path) {
        const std::size_t slash = path.find_last_of('/');
        return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
    };
    const auto name = [](const std::string &path) {
        const std::size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    std::string folder = parent(libraryPath);
    for (const std::string &lib : {folder, parent(folder), parent(parent(folder))})
        if (name(lib) == "lib" && (lib == folder || name(folder) == "jli"))
            return parent(lib);
    return folder;
}

std::string runtimeLoadErrorReason(const LaunchState &state, platform::Platform &platform) {
    if (state.jvmRuntime || !state.jvmRequired)
        return core::failureText(platform, formats::failure_key::JRELoadError);
    int version = std::max(core::extractMajorVersion(state.jvmRequired), kLowestRequiredVersion);
    const char *key = state.jdkPreferred ? formats::failure_key::JDKxLoadFullError
                                         : formats::failure_key::JRExLoadFullError;
    return core::substituteInteger(core::failureText(platform, key), version);
}

void selectAndLoadRuntime(LaunchState &state, platform::Platform &platform) {
    readRuntimeKeys(state);
    resolveConflictingPreferences(state, platform);
    applyJnlpVersionRule(state, platform);
    if (state.jvmRuntime)
        locateBundledRuntime(state, platform);
    else
        locateSystemRuntime(state, platform);
    state.runtimeHome = state.dylibPath ? runtimeHomeOf(*state.dylibPath) : state.runtimePath;
    state.runtimeLocated = true;
    loadLibrary(state, platform);
}

} // namespace runtime
