// Info.plist values of the wrong kind stop the launch with a reason naming the key.
#include "command_fixture.hpp"

#include <gtest/gtest.h>

using command_testing::CommandFixture;
using command_testing::errorOf;
using command_testing::textDictionary;
using command_testing::texts;
using formats::Value;

TEST(WrongKinds, StopTheLaunchWithAReasonNamingTheKey) {
    formats::Dictionary numberInside = textDictionary({{"a", "-Da"}});
    numberInside.set("heap", Value(512));
    formats::Array mixed = texts({"a.jar"});
    mixed.emplace_back(7);
    const std::pair<const char *, Value> cases[] = {
        {"JVMOptions", Value("-Xmx1g")},
        {"JVMOptions", Value(mixed)},
        {"JVMDefaultOptions", Value(texts({"-Xmx1g"}))},
        {"JVMDefaultOptions", Value(numberInside)},
        {"JVMArguments", Value(textDictionary({{"a", "b"}}))},
        {"JVMJARLauncher", Value(texts({"app.jar"}))},
        {"JVMMainClassName", Value(5)},
        {"JVMClassPath", Value("a.jar:b.jar")},
        {"JVMClassPath", Value(mixed)},
        {"IgnorePSN", Value(texts({"YES"}))},
    };
    for (const auto &[key, value] : cases) {
        CommandFixture f;
        f.dir.mkdir("App.app/Contents/Java");
        f.set("JVMMainClassName", "com.example.Main");
        f.set(key, value);
        auto error = errorOf([&] { f.runAllSteps(); });
        ASSERT_TRUE(error) << key << " holding " << formats::kindName(value);
        EXPECT_EQ(error->name(), "JavaLaunchError");
        EXPECT_EQ(error->reason().rfind(std::string("The Info.plist key ") + key + " must be ", 0),
                  0u)
            << error->reason();
    }
}
