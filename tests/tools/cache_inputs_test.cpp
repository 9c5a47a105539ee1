// The check of what a start-up cache was made from, on a small bundle: the list
// bundle-make writes after its training run, and what bundle-inspect reports when the
// bundle's jars or runtime have changed since. Through the tools themselves this is
// reached only by a training run on a real JDK.
#include "support/temp_dir.hpp"
#include "tools/bundle_files/cache_inputs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

constexpr const char *kModules = "Contents/PlugIns/jdk/Contents/Home/lib/modules";

class CacheInputs : public testing::Test {
  protected:
    void SetUp() override {
        dir.write("App.app/Contents/Java/app.jar", "the application");
        dir.write("App.app/Contents/Java/lib.jar", "a library");
        dir.write(std::string("App.app/") + kModules, "the module image");
        cache = dir.write("App.app/Contents/Resources/Java.aot", "a cache");
    }

    fs::path bundle() const { return dir.path() / "App.app"; }

    // The file's modification time, in seconds and half of one.
    void setModified(const std::string &relative, std::time_t seconds) const {
        const timespec times[2] = {{seconds, 0}, {seconds, 500000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / relative).c_str(), times, 0), 0);
    }

    // What changed in words, each "<path> <how>", from the one problem reported.
    std::vector<std::string> changes() const {
        const std::vector<std::string> problems = bundle_files::changedCacheInputs(bundle());
        if (problems.empty())
            return {};
        EXPECT_EQ(problems.size(), 1U);
        const std::string &problem = problems.front();
        const std::size_t open = problem.find('(');
        const std::size_t close = problem.find(')', open);
        std::vector<std::string> items;
        std::string list = problem.substr(open + 1, close - open - 1);
        for (std::size_t at = 0; at <= list.size();) {
            std::size_t end = list.find(", ", at);
            if (end == std::string::npos)
                end = list.size();
            items.push_back(list.substr(at, end - at));
            at = end + 2;
        }
        return items;
    }

    TempDir dir;
    fs::path cache;
};

TEST_F(CacheInputs, ListsEachJarAndTheRuntimeImageWithItsFingerprintAndSize) {
    dir.write("App.app/Contents/Java/notes.txt", "not a jar");
    setModified("App.app/Contents/Java/app.jar", 1767225600);
    setModified("App.app/Contents/Java/lib.jar", -86400);
    bundle_files::writeCacheInputs(bundle(), cache);
    const std::string list = readFile(cache.string() + ".inputs");
    // Sorted by path; the fingerprint is the 64-bit FNV-1a of the bytes, in hex, as
    // bundle-make has always written it: a list from an older bundle-make still reads.
    // Before each jar's fingerprint its time in whole seconds, which the runtime's image
    // has not. The cache's own line, last, covers only its two ends, for the launch to
    // check.
    EXPECT_EQ(list, "time:1767225600 15 Contents/Java/app.jar\n"
                    "c6ff8c0e284d68fa 15 Contents/Java/app.jar\n"
                    "time:-86400 9 Contents/Java/lib.jar\n"
                    "e7497a40b54e232f 9 Contents/Java/lib.jar\n"
                    "26c1c9cf86f4ce41 16 " +
                        std::string(kModules) +
                        "\n"
                        "ends:0fb1a94fba76cffe 7 Contents/Resources/Java.aot\n");
    EXPECT_TRUE(bundle_files::changedCacheInputs(bundle()).empty());
    // A damaged cache is the launch's to report: it leaves the cache out and says why.
    dir.write("App.app/Contents/Resources/Java.aot", "damaged");
    EXPECT_TRUE(bundle_files::changedCacheInputs(bundle()).empty());
    // The list is a new file of the bundle: it is never written over.
    EXPECT_THROW(bundle_files::writeCacheInputs(bundle(), cache), fs::filesystem_error);
}

TEST_F(CacheInputs, ReportsEveryFileThatChangedWasAddedOrIsGone) {
    bundle_files::writeCacheInputs(bundle(), cache);
    // Each change adds to those before it.
    struct Case {
        const char *what;
        std::function<void()> change;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, {}},
        // The launch's to tell: the JVM minds it for a static archive only.
        {"a jar's time", [&] { setModified("App.app/Contents/Java/app.jar", 1); }, {}},
        {"a jar with other bytes of the same size",
         [&] { dir.write("App.app/Contents/Java/app.jar", "THE APPLICATION"); },
         {"Contents/Java/app.jar has changed"}},
        {"a new runtime",
         [&] { dir.write(std::string("App.app/") + kModules, "another"); },
         {"Contents/Java/app.jar has changed", std::string(kModules) + " has changed"}},
        {"a jar more and one less",
         [&] {
             fs::remove(bundle() / "Contents/Java/lib.jar");
             dir.write("App.app/Contents/Java/added.jar", "");
         },
         {"Contents/Java/app.jar has changed", "Contents/Java/lib.jar is gone",
          std::string(kModules) + " has changed", "Contents/Java/added.jar was added"}},
        {"a file that is not a jar",
         [&] { dir.write("App.app/Contents/Java/readme", ""); },
         {"Contents/Java/app.jar has changed", "Contents/Java/lib.jar is gone",
          std::string(kModules) + " has changed", "Contents/Java/added.jar was added"}},
    };
    for (const Case &c : cases) {
        c.change();
        EXPECT_EQ(changes(), c.reported) << c.what;
    }
}

TEST_F(CacheInputs, NamesTheCacheAndTellsHowToMakeItAgain) {
    bundle_files::writeCacheInputs(bundle(), cache);
    dir.write("App.app/Contents/Java/app.jar", "changed");
    const std::vector<std::string> problems = bundle_files::changedCacheInputs(bundle());
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_THAT(problems.front(), HasSubstr("The start-up cache Contents/Resources/Java.aot was "
                                            "made for other jars or another runtime ("));
    EXPECT_THAT(problems.front(), HasSubstr("Make the bundle again (bundle-make --replace)."));
}

TEST_F(CacheInputs, SaysNothingWithoutBothTheCacheAndItsList) {
    // A list with no cache beside it: the cache was removed, and nothing is served.
    bundle_files::writeCacheInputs(bundle(), cache);
    dir.write("App.app/Contents/Java/app.jar", "changed");
    fs::remove(cache);
    EXPECT_THAT(bundle_files::changedCacheInputs(bundle()), IsEmpty());
    // A cache with no list: nothing to compare with.
    const fs::path jsa = dir.write("App.app/Contents/Resources/Java.jsa", "a CDS archive");
    EXPECT_THAT(bundle_files::changedCacheInputs(bundle()), IsEmpty());
    // The same check for the CDS archive once it has its list.
    bundle_files::writeCacheInputs(bundle(), jsa);
    fs::remove(bundle() / "Contents/Java/lib.jar");
    EXPECT_THAT(bundle_files::changedCacheInputs(bundle()),
                ElementsAre(HasSubstr("Contents/Resources/Java.jsa was made for other jars")));
}

} // namespace
