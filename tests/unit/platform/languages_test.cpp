// The user's languages from the environment, and the folders a bundle's resources are
// looked up in.
#include "platform/posix/languages.hpp"

#include <gtest/gtest.h>

using platform::posix::preferredLanguages;
using platform::posix::resourceSearchOrder;

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;
using List = std::vector<std::string>;

} // namespace

TEST(PreferredLanguages, FollowGettext) {
    const std::pair<Environment, List> cases[] = {
        {{}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
        {{{"LANG", "sr_RS@latin"}}, {"sr_RS", "sr"}},
        {{{"LANG", "fr"}}, {"fr"}},
        {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}}, {"fr_FR", "fr"}},
        {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "it_IT"}}, {"it_IT", "it"}},
        // set but empty is as good as unset
        {{{"LANG", "de_DE"}, {"LC_MESSAGES", ""}, {"LC_ALL", ""}}, {"de_DE", "de"}},
        // LANGUAGE replaces the locale, entry by entry with the shorter forms
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:fr::en_GB"}},
         {"pt_BR", "pt", "fr", "en_GB", "en"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ""}}, {"de_DE", "de"}},
        {{{"LANG", "de_AT"}, {"LANGUAGE", "de_AT:de:de_CH"}}, {"de_AT", "de", "de_CH"}},
        // the C locale means no preference, and gettext then ignores LANGUAGE too
        {{{"LANG", "C"}}, {}},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "de"}}, {}},
        {{{"LANGUAGE", "de"}}, {}},
        {{{"LANG", "de_DE"}, {"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, {}},
        // C.UTF-8 is a locale of its own: LANGUAGE counts, the locale names no language
        {{{"LANG", "C.UTF-8"}}, {}},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "nl:C"}}, {"nl"}},
    };
    for (const auto &[environment, expected] : cases)
        EXPECT_EQ(preferredLanguages(environment), expected) << testing::PrintToString(environment);
}

TEST(ResourceSearchOrder, ResourcesFirstLanguageBaseThenTheRest) {
    struct Case {
        List preferred;
        List folders;
        std::optional<std::string> region;
        List expected;
    };
    const List all{"fr.lproj", "Base.lproj", "de.lproj", "en.lproj", "icons", "pt_BR.lproj"};
    const Case cases[] = {
        {{"de_DE", "de"}, all, "en", {"", "de.lproj", "Base.lproj", "en.lproj"}},
        {{"fr", "de"}, all, "en", {"", "fr.lproj", "Base.lproj", "de.lproj", "en.lproj"}},
        // nothing preferred that the bundle has: the development region, then English
        {{"ja"}, all, "fr", {"", "fr.lproj", "Base.lproj", "en.lproj"}},
        {{}, all, std::nullopt, {"", "en.lproj", "Base.lproj"}},
        {{}, {"de.lproj"}, std::nullopt, {""}},
        {{}, {}, "de", {""}},
        // region names: "-" and "_" alike, case does not matter, the shorter form follows
        {{"pt_BR", "pt"},
         {"pt-br.lproj", "pt.lproj"},
         std::nullopt,
         {"", "pt-br.lproj", "pt.lproj"}},
        {{"en_US", "en"}, {"en-US.lproj", "en_GB.lproj"}, std::nullopt, {"", "en-US.lproj"}},
        // English is en
        {{"en"}, {"English.lproj", "German.lproj"}, std::nullopt, {"", "English.lproj"}},
        {{"de"}, {"English.lproj", "de.lproj"}, "English", {"", "de.lproj", "English.lproj"}},
        {{"en"}, {"English.lproj", "en.lproj"}, std::nullopt, {"", "en.lproj", "English.lproj"}},
        // the development region is cut down like a preferred language
        {{"ja"}, {"de.lproj", "ja_JP.lproj"}, "de_CH", {"", "de.lproj"}},
        {{}, {"Base.lproj", "de.lproj"}, "", {"", "Base.lproj"}},
        {{"de"}, {".lproj", "de.lproj.bak", "de.lproj"}, std::nullopt, {"", "de.lproj"}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(resourceSearchOrder(test.preferred, test.folders, test.region), test.expected)
            << "preferred " << testing::PrintToString(test.preferred) << ", folders "
            << testing::PrintToString(test.folders) << ", region " << test.region.value_or("-");
}
