// The store's folder names are the JDK's own encoding of node names: names the JDK
// encoded itself decode back, and what is no Java string is refused.
#include "formats/java_prefs_names.hpp"
#include "sys/restrict_false_positive.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

using formats::altBase64Decode;
using formats::altBase64Encode;
using formats::javaPrefsFolderName;
using formats::javaPrefsNodeName;

namespace {

TEST(JavaPrefsFolderNames, MatchTheJdkEncodingAndDecodeBack) {
    // The encoded folder names are the ones the JDK itself created for these nodes:
    // every padding length, a character outside the BMP, a control character.
    const std::pair<std::string, std::string> cases[] = {
        {"JVMOptions", "JVMOptions"},
        {"a b~!{}", "a b~!{}"},
        {".", "_!#4="},
        {"..", "_!#4!.g=="},
        {"_", "_!&8="},
        {"a.", "_!'%!.g=="},
        {"ab_", "_!'%!}g\"f"},
        {"\U0001F600", "_2$3e!!=="},
        {"tab\there", "_!(@!}@\"i!!k!a!\"l!()!~@=="},
        {"my.node_\u00e4", "_!'0!e@!u!'4!bw\"k!'`!|w$k"},
    };
    for (const auto &[name, folder] : cases) {
        EXPECT_EQ(javaPrefsFolderName(name), folder) << name;
        EXPECT_EQ(javaPrefsNodeName(folder), name) << folder;
    }
}

TEST(JavaPrefsFolderNames, RefuseWhatDoesNotDecodeToAJavaString) {
    EXPECT_EQ(javaPrefsFolderName("bad \xff utf-8"), std::nullopt);
    const char *folders[] = {
        "_abc",  // not a multiple of four
        "_ab/=", // "/" is not in the alphabet
        "_AB==", // capitals are not in the alphabet
        "_!!==", // one byte: half a UTF-16 unit
    };
    for (const char *folder : folders)
        EXPECT_EQ(javaPrefsNodeName(folder), std::nullopt) << folder;
    // D8 00: a high surrogate alone, which UTF-8 cannot hold.
    BL_RESTRICT_FALSE_POSITIVE_BEGIN
    EXPECT_EQ(javaPrefsNodeName("_" + altBase64Encode({0xD8, 0x00})), std::nullopt);
    BL_RESTRICT_FALSE_POSITIVE_END
    EXPECT_FALSE(altBase64Decode("!!=!").has_value());
}

} // namespace
