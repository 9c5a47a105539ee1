#include "formats/path_placeholders.hpp"

#include <gtest/gtest.h>

using formats::replaceAll;

TEST(ReplaceAll, ReplacesEveryOccurrenceWithoutRescanning) {
    EXPECT_EQ(replaceAll("$APP_ROOT/lib:$APP_ROOT/bin", "$APP_ROOT", "/B"), "/B/lib:/B/bin");
    EXPECT_EQ(replaceAll("$APP_ROOTS", "$APP_ROOT", "/B"), "/BS");
    EXPECT_EQ(replaceAll("${APP_ROOT} $app_root", "$APP_ROOT", "/B"), "${APP_ROOT} $app_root");
    EXPECT_EQ(replaceAll("$APP_ROOT", "$APP_ROOT", "$APP_ROOT$APP_ROOT"), "$APP_ROOT$APP_ROOT");
}
