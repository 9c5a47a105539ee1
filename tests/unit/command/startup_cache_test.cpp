// A start-up cache named in JVMOptions is left out of the command line when the JVM
// could not use it: its file is gone, it is not the file its list records, or the
// user's overrides lay objects out otherwise than the cache (an AOT cache or a static
// class-data archive) was made for.
#include "command/startup_cache.hpp"
#include "command_fixture.hpp"
#include "formats/cache_inputs_list.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using command_testing::CommandFixture;
using command_testing::textDictionary;
using command_testing::texts;
using command_testing::textsOf;
using formats::Dictionary;
using testing::HasSubstr;
using testing::Not;

namespace {

const char *const kAotOption = "-XX:AOTCache=$APP_ROOT/Contents/Resources/Java.aot";
const char *const kArchiveOption = "-XX:SharedArchiveFile=$APP_ROOT/Contents/Resources/Java.jsa";

struct StartupCache : CommandFixture, ::testing::Test {
    // A cache of `size` bytes, every one different from its neighbour, and its list
    // with the cache's own line as bundle-make writes it after `jarLines`; `start` in
    // place of its first bytes.
    std::string
    writeCache(const char *name, std::size_t size, std::string_view start = {},
               const std::string &jarLines = "0123456789abcdef 3 Contents/Java/app.jar\n") {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        bytes.replace(0, std::min(start.size(), size), start.substr(0, size));
        std::string path = bundle + "/Contents/Resources/" + name;
        dir.write("App.app/Contents/Resources/" + std::string(name), bytes);
        const std::size_t head = std::min(size, formats::kCacheSampleBytes);
        const std::size_t tail = std::min(size - head, formats::kCacheSampleBytes);
        dir.write("App.app/Contents/Resources/" + std::string(name) + ".inputs",
                  jarLines +
                      formats::sampledFingerprint(std::string_view(bytes).substr(0, head),
                                                  std::string_view(bytes).substr(size - tail)) +
                      " " + std::to_string(size) + " Contents/Resources/" + name + "\n");
        return path;
    }

    // One byte of the file changed in place.
    static void changeByteAt(const std::string &path, std::uintmax_t at) {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekg(static_cast<std::streamoff>(at));
        const char old = static_cast<char>(file.get());
        file.seekp(static_cast<std::streamoff>(at));
        file.put(static_cast<char>(old ^ 0x5a));
    }

    // The user's override of the bundle's default option "memory".
    void overrideMemory(const char *option) {
        fake.identifier = "org.example.app";
        Dictionary outer;
        outer.set("JVMOptions/", textDictionary({{"memory", option}}));
        fake.userDefaults["/org/example/app/"] = outer;
    }

    std::vector<std::string> optionsAfterRead() {
        command::readOptions(state, fake);
        return textsOf(state.options);
    }
};

TEST_F(StartupCache, KeepsACacheThatIsTheFileItsListRecords) {
    // Small, between one and two samples, and larger than both ends together.
    for (const std::size_t size :
         {std::size_t{5}, formats::kCacheSampleBytes + 10, 3 * formats::kCacheSampleBytes}) {
        writeCache("Java.aot", size);
        writeCache("Java.jsa", size);
        set("JVMOptions", texts({kAotOption, "-Xlog:aot*=off", kArchiveOption, "-Xshare:auto"}));
        EXPECT_EQ(optionsAfterRead(), (std::vector<std::string>{kAotOption, "-Xlog:aot*=off",
                                                                kArchiveOption, "-Xshare:auto"}))
            << size;
        EXPECT_TRUE(state.startupCachesLeftOut.empty()) << size;
        std::filesystem::remove(bundle + "/Contents/Resources/Java.aot.inputs");
        std::filesystem::remove(bundle + "/Contents/Resources/Java.jsa.inputs");
    }
}

TEST_F(StartupCache, LeavesOutACacheThatIsGoneTruncatedOrChanged) {
    const std::uintmax_t size = 3 * formats::kCacheSampleBytes;
    struct Case {
        const char *what;
        std::function<void(const std::string &)> spoil;
        const char *why;
    };
    const Case cases[] = {
        {"gone", [](const std::string &path) { std::filesystem::remove(path); }, "is not there"},
        {"truncated as a failed copy leaves it",
         [](const std::string &path) { std::filesystem::resize_file(path, 4096); },
         "is not the file bundle-make made"},
        {"a byte of its header", [](const std::string &path) { changeByteAt(path, 16); },
         "is not the file bundle-make made"},
        {"a byte of its end", [&](const std::string &path) { changeByteAt(path, size - 1); },
         "is not the file bundle-make made"},
        {"a folder in its place",
         [](const std::string &path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         "cannot be read"},
        // Never read from, or the launch would wait for a writer.
        {"a FIFO in its place",
         [](const std::string &path) {
             std::filesystem::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         "cannot be read"},
    };
    for (const Case &c : cases) {
        for (const char *name : {"Java.aot", "Java.jsa"}) {
            const std::string path = writeCache(name, size);
            c.spoil(path);
            const std::string option =
                name == std::string("Java.aot") ? kAotOption : kArchiveOption;
            set("JVMOptions", texts({"-Xss2m", option.c_str(), "-Xshare:auto"}));
            EXPECT_EQ(optionsAfterRead(), (std::vector<std::string>{"-Xss2m", "-Xshare:auto"}))
                << c.what << " " << name;
            ASSERT_EQ(state.startupCachesLeftOut.size(), 1U) << c.what << " " << name;
            EXPECT_THAT(state.startupCachesLeftOut[0],
                        HasSubstr("The start-up cache Contents/Resources/" + std::string(name) +
                                  " (JVMOptions " + option + ") " + c.why))
                << c.what;
            EXPECT_THAT(state.startupCachesLeftOut[0],
                        HasSubstr("Make the bundle again (bundle-make --replace)."));
            std::filesystem::remove_all(path);
            std::filesystem::remove(path + ".inputs");
        }
    }
}

TEST_F(StartupCache, LeavesAloneACacheItCannotJudge) {
    // No list beside it, a list without the cache's own line (an older bundle-make),
    // a cache outside the bundle, and a Java 17 pair of archives.
    const std::string path = writeCache("Java.aot", 100);
    dir.write("App.app/Contents/Resources/Java.aot.inputs", "0123 3 Contents/Java/app.jar\n");
    const std::string outside = dir.write("elsewhere.jsa", "elsewhere").string();
    const std::vector<std::string> options = {kAotOption, "-XX:SharedArchiveFile=" + outside,
                                              "-XX:SharedArchiveFile=/no/base.jsa:/no/top.jsa"};
    formats::Array listed;
    for (const std::string &option : options)
        listed.emplace_back(option);
    set("JVMOptions", listed);
    EXPECT_EQ(optionsAfterRead(), options);
    std::filesystem::remove(path + ".inputs");
    EXPECT_EQ(optionsAfterRead(), options);
    // The debug log says why one is left out.
    std::filesystem::remove(path);
    state.isDebugging = true;
    EXPECT_EQ(optionsAfterRead().size(), 2U);
    ASSERT_FALSE(fake.logLines.empty());
    EXPECT_THAT(fake.logLines.back(), HasSubstr("Start-up cache left out: The start-up cache "
                                                "Contents/Resources/Java.aot"));
}

TEST_F(StartupCache, LeavesOutAnAotCacheTheUsersOverridesLayOutOtherwise) {
    writeCache("Java.aot", 100);
    writeCache("Java.jsa", 100);
    struct Case {
        const char *bundleDefault;
        const char *userOverride;
        bool leftOut;
    };
    const Case cases[] = {
        {"-Xmx1g", "-Xmx40g", true},
        {"-Xmx1g", "-Xmx31g", false},
        {"-Xmx1g", "-XX:MaxHeapSize=64G", true},
        {"-Xmx40g", "-Xmx48g", false}, // trained without compressed pointers already
        {"-Xmx40g", "-Xmx2g", true},
        {"-XX:+UseG1GC", "-XX:+UseZGC", true},
        {"-XX:+UseG1GC", "-XX:+UseSerialGC", false},
        {"-Xss1m", "-XX:-UseCompressedOops", true},
        {"-Xss1m", "-XX:+UseCompactObjectHeaders", true},
        {"-Xss1m", "-XX:ObjectAlignmentInBytes=16", true},
    };
    for (const Case &c : cases) {
        set("JVMOptions", texts({kAotOption, kArchiveOption}));
        set("JVMDefaultOptions", Dictionary(textDictionary({{"memory", c.bundleDefault}})));
        overrideMemory(c.userOverride);
        // A dynamic archive the JVM cannot use falls back to the default one by itself.
        const std::vector<std::string> expected =
            c.leftOut ? std::vector<std::string>{kArchiveOption}
                      : std::vector<std::string>{kAotOption, kArchiveOption};
        EXPECT_EQ(optionsAfterRead(), expected) << c.bundleDefault << " -> " << c.userOverride;
        if (c.leftOut) {
            ASSERT_EQ(state.startupCachesLeftOut.size(), 1U);
            EXPECT_THAT(state.startupCachesLeftOut[0],
                        HasSubstr("the options this start adds to them (" +
                                  std::string(c.userOverride) + ", from the user's defaults"));
        }
    }
    // The JVM's own variables count as the user's overrides do, a later one winning.
    fake.userDefaults.clear();
    set("JVMDefaultOptions", Dictionary(textDictionary({{"memory", "-Xmx1g"}})));
    const std::pair<const char *, const char *> variables[] = {{"JAVA_TOOL_OPTIONS", "-XX:+UseZGC"},
                                                               {"_JAVA_OPTIONS", "-Xmx40g"}};
    for (const auto &[name, value] : variables) {
        fake.env = {{name, value}};
        EXPECT_EQ(optionsAfterRead(), std::vector<std::string>{kArchiveOption}) << name;
    }
    // JAVA_TOOL_OPTIONS comes before the bundle's options, whose default sets the heap
    // again.
    fake.env = {{"JAVA_TOOL_OPTIONS", "-Xmx40g"}};
    EXPECT_EQ(optionsAfterRead(), (std::vector<std::string>{kAotOption, kArchiveOption}));
}

TEST_F(StartupCache, LeavesOutAStaticArchiveTheUsersOverridesLayOutOtherwise) {
    // The magic numbers' bytes as the JVM writes them.
    const std::string staticHead = "\xa2\xab\x0b\xf0";
    const std::string dynamicHead = "\xa8\xab\x0b\xf0";
    struct Case {
        const char *what;
        std::string head;
        std::size_t size;
        const char *userOverride;
        bool leftOut;
    };
    const Case cases[] = {
        {"a static archive and a heap of 40 GB", staticHead, 100, "-Xmx40g", true},
        {"a static archive and the layout it was made for", staticHead, 100, "-Xmx31g", false},
        {"a static archive and ZGC", staticHead, 100, "-XX:+UseZGC", true},
        // The JVM maps the default archive under it that fits the heap.
        {"a dynamic archive and a heap of 40 GB", dynamicHead, 100, "-Xmx40g", false},
        {"a file too short to tell", staticHead.substr(0, 3), 3, "-Xmx40g", false},
    };
    for (const Case &c : cases) {
        writeCache("Java.jsa", c.size, c.head);
        set("JVMOptions", texts({kArchiveOption, "-Xshare:auto"}));
        set("JVMDefaultOptions", Dictionary(textDictionary({{"memory", "-Xmx1g"}})));
        overrideMemory(c.userOverride);
        const std::vector<std::string> expected =
            c.leftOut ? std::vector<std::string>{"-Xshare:auto"}
                      : std::vector<std::string>{kArchiveOption, "-Xshare:auto"};
        EXPECT_EQ(optionsAfterRead(), expected) << c.what;
        ASSERT_EQ(state.startupCachesLeftOut.size(), c.leftOut ? 1U : 0U) << c.what;
        if (c.leftOut) {
            EXPECT_THAT(state.startupCachesLeftOut[0],
                        HasSubstr("The start-up cache Contents/Resources/Java.jsa (JVMOptions " +
                                  std::string(kArchiveOption) +
                                  ") holds objects laid out for the bundle's own options, and "
                                  "the options this start adds to them (" +
                                  c.userOverride + ", from the user's defaults"))
                << c.what;
            // The user's own options, not the bundle, are what to change.
            EXPECT_THAT(state.startupCachesLeftOut[0], Not(HasSubstr("Make the bundle again")));
        }
    }
}

TEST_F(StartupCache, LeavesOutAStaticArchiveWhoseJarsTimeOrSizeChanged) {
    const std::string staticHead = "\xa2\xab\x0b\xf0";
    const std::string dynamicHead = "\xa8\xab\x0b\xf0";
    const std::time_t made = 1767225600;
    // Two jars as bundle-make lists them, each time line before its fingerprint line.
    const std::string listed = "time:1767225600 3 Contents/Java/app.jar\n"
                               "0123456789abcdef 3 Contents/Java/app.jar\n"
                               "time:1767225600 5 Contents/Java/lib.jar\n"
                               "fedcba9876543210 5 Contents/Java/lib.jar\n";
    const std::string untimed = "0123456789abcdef 3 Contents/Java/app.jar\n"
                                "fedcba9876543210 5 Contents/Java/lib.jar\n";
    const std::string app = bundle + "/Contents/Java/app.jar";
    const std::string lib = bundle + "/Contents/Java/lib.jar";
    auto setModified = [](const std::string &path, std::time_t seconds) {
        // The nanoseconds, which the JVM does not compare, differ from the list's.
        const timespec times[2] = {{seconds, 0}, {seconds, 500000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    };
    auto timeChanged = [&] { setModified(lib, made + 3600); };
    struct Case {
        const char *what;
        const char *option;
        std::string head;
        std::string jarLines;
        std::function<void()> change;
        const char *why; // or nothing when the cache is kept
    };
    const Case cases[] = {
        {"a static archive and the jars as they were made", kArchiveOption, staticHead, listed,
         [] {}, nullptr},
        {"a static archive and a jar copied without its time", kArchiveOption, staticHead, listed,
         timeChanged,
         "was made with Contents/Java/lib.jar, whose modification time changed since (a copy "
         "that does not keep file times changes it; cp -p, rsync -t and ditto keep them), and "
         "the JVM would share no class with it: the launch leaves it out"},
        {"a static archive and a jar of another size", kArchiveOption, staticHead, listed,
         [&] {
             dir.write("App.app/Contents/Java/app.jar", "four");
             setModified(app, made);
         },
         "was made with Contents/Java/app.jar, whose size changed since, and the JVM"},
        {"a static archive and a jar gone", kArchiveOption, staticHead, listed,
         [&] { std::filesystem::remove(app); },
         "was made with Contents/Java/app.jar, which is gone, and the JVM"},
        {"a static archive and a folder in a jar's place", kArchiveOption, staticHead, listed,
         [&] {
             std::filesystem::remove(app);
             std::filesystem::create_directory(app);
         },
         "was made with Contents/Java/app.jar, which is gone, and the JVM"},
        // The JVM falls back to the runtime's default archive by itself.
        {"a dynamic archive and a jar's time changed", kArchiveOption, dynamicHead, listed,
         timeChanged, nullptr},
        // A Java 24+ AOT cache does not look at the jars' times.
        {"an AOT cache and a jar's time changed", kAotOption, staticHead, listed, timeChanged,
         nullptr},
        {"a list without times", kArchiveOption, staticHead, untimed, timeChanged, nullptr},
        {"a damaged time line", kArchiveOption, staticHead,
         "time:17672256x 3 Contents/Java/lib.jar\n" + untimed, timeChanged, nullptr},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all(app);
        dir.write("App.app/Contents/Java/app.jar", "app");
        dir.write("App.app/Contents/Java/lib.jar", "a lib");
        setModified(app, made);
        setModified(lib, made);
        const bool aot = c.option == std::string(kAotOption);
        writeCache(aot ? "Java.aot" : "Java.jsa", 100, c.head, c.jarLines);
        c.change();
        set("JVMOptions", texts({c.option, "-Xshare:auto"}));
        const std::vector<std::string> expected =
            c.why ? std::vector<std::string>{"-Xshare:auto"}
                  : std::vector<std::string>{c.option, "-Xshare:auto"};
        EXPECT_EQ(optionsAfterRead(), expected) << c.what;
        ASSERT_EQ(state.startupCachesLeftOut.size(), c.why ? 1U : 0U) << c.what;
        if (c.why) {
            EXPECT_THAT(state.startupCachesLeftOut[0],
                        HasSubstr("The start-up cache Contents/Resources/Java.jsa (JVMOptions " +
                                  std::string(kArchiveOption) + ") " + c.why))
                << c.what;
            EXPECT_THAT(state.startupCachesLeftOut[0],
                        HasSubstr("Make the bundle again (bundle-make --replace)."));
        }
    }
}

TEST(ObjectLayout, FollowsTheLastOfEachOptionAsTheJvmDoes) {
    using command::objectLayoutOf;
    // The largest heap G1 reaches with compressed pointers, and one mebibyte more.
    EXPECT_TRUE(objectLayoutOf({"-Xmx32736m"}).compressedOops);
    EXPECT_FALSE(objectLayoutOf({"-Xmx32737m"}).compressedOops);
    EXPECT_TRUE(objectLayoutOf({"-Xmx40g", "-Xmx1g"}).compressedOops);
    EXPECT_FALSE(objectLayoutOf({"-Xms40g"}).compressedOops);
    EXPECT_TRUE(objectLayoutOf({"-Xmx40g", "-XX:ObjectAlignmentInBytes=16"}).compressedOops);
    EXPECT_TRUE(objectLayoutOf({"-XX:+UseZGC", "-XX:+UseG1GC"}).compressedOops);
    EXPECT_FALSE(objectLayoutOf({"-XX:+UseZGC"}).compressedOops);
    EXPECT_FALSE(
        objectLayoutOf({"-XX:+UseCompressedOops", "-Xmx99999999999999999999t"}).compressedOops);
    // What is no heap size is passed over, as the JVM would refuse it.
    EXPECT_TRUE(objectLayoutOf({"-Xmx40q", "-Xmx", "-Xmxg"}).compressedOops);
    EXPECT_FALSE(objectLayoutOf({"-XX:-UseCompressedClassPointers"}).compressedClassPointers);
}

} // namespace
