// A start-up cache made at packaging time: bundle-make starts the finished bundle, before
// it is moved into place, once for each training run, and keeps what the runtime loaded
// and linked; the bundle's JVMOptions then name that file. Java 24 and later keep an AOT
// cache: one run writes it as it ends, with the run's method profiles; several runs each
// write the list of classes they loaded, and one more start of the bundle dumps the
// classes of all the lists. Java 17 to 23 keep a static class-data archive, always made
// from class lists: it holds the JDK's classes the application uses beside its own, in
// place of the runtime's default archive, and starts faster than the archive a run
// writes as it ends.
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
    std::vector<std::vector<std::string>> runs; // each run's program arguments; one at least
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
    std::vector<std::vector<std::string>> runs; // each run's program arguments
    std::optional<std::string> seconds;         // as given
    bool jarLauncher = false;
    bool jnlp = false;
    std::optional<std::string> workingDirectory;  // the bundle's WorkingDirectory
    std::optional<std::string> trainingDirectory; // as given
};

// Checks that a training run can be made. Throws UsageError when it cannot; warns on
// standard error when the archive would not be used where the bundle is started.
TrainingPlan planTraining(const TrainingRequest &request, const RunnableRuntime &runtime,
                          std::vector<std::string> jarNames);

// Runs the staged bundle's launcher for each training run, and for the dump of their
// class lists, with the options that make the cache, after `writeInfo` has written the
// Info.plist for that start, and returns the Info.plist the bundle keeps: `info` with
// the options that use the cache. Throws std::runtime_error, naming the run and with
// the end of its output, when a run or the dump fails or no cache is made.
formats::Dictionary
trainStagedBundle(const TrainingPlan &plan, const std::filesystem::path &bundle,
                  const std::string &name, const formats::Dictionary &info,
                  const std::function<void(const formats::Dictionary &)> &writeInfo);

} // namespace bundle_make
