// A start-up cache made at packaging time: bundle-make starts the finished bundle once,
// before it is moved into place, with the runtime told to keep what it loaded and
// linked; the bundle's JVMOptions then name that file. Java 24 and later keep an AOT
// cache, Java 17 to 23 a dynamic class-data archive.
#pragma once

#include "formats/value.hpp"
#include "tools/bundle_make/runnable_runtime.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bundle_make {

struct TrainingPlan {
    int majorVersion = 0;
    std::vector<std::string> arguments;
    std::optional<int> seconds;
    std::vector<std::string> jarNames;              // in Contents/Java, in class path order
    std::optional<std::filesystem::path> directory; // where the run starts, absolute
};

// The file names the start-up cache takes in Contents/Resources.
inline constexpr const char *kAotCacheName = "Java.aot";
inline constexpr const char *kClassDataArchiveName = "Java.jsa";

// The JVM options --fast-start writes before the packager's own: only the first
// compiler, whose code is ready soonest and slower at its peak, and the serial
// collector, which starts least and runs the collection on one thread, pausing the
// application longer on a large heap. A cache is trained with them, as it must be
// used with the options it was made with (a Java 24+ cache serves a start with another
// collector or compiler too). Without the collector when the packager names one, and
// unless the runtime is known to be Java 18 or later: Java 17's serial collector
// cannot take the objects its class-data archive holds, so the JVM builds its module
// graph anew at every start, which costs more than the collector saves.
std::vector<std::string> fastStartOptions(bool collectorChosen, std::optional<int> runtimeVersion);

struct TrainingRequest {
    std::vector<std::string> arguments;
    std::optional<std::string> seconds; // as given
    bool jarLauncher = false;
    bool jnlp = false;
    std::optional<std::string> workingDirectory;  // the bundle's WorkingDirectory
    std::optional<std::string> trainingDirectory; // as given
};

// Checks that a training run can be made. Throws UsageError when it cannot; warns on
// standard error when the archive would not be used where the bundle is started.
TrainingPlan planTraining(const TrainingRequest &request, const RunnableRuntime &runtime,
                          std::vector<std::string> jarNames);

// Runs the staged bundle's launcher once with the options that make the cache, after
// `writeInfo` has written the Info.plist for that run, and returns the Info.plist the
// bundle keeps: `info` with the options that use the cache. Throws std::runtime_error,
// with the end of the application's output, when the run fails or makes no cache.
formats::Dictionary
trainStagedBundle(const TrainingPlan &plan, const std::filesystem::path &bundle,
                  const std::string &name, const formats::Dictionary &info,
                  const std::function<void(const formats::Dictionary &)> &writeInfo);

} // namespace bundle_make
