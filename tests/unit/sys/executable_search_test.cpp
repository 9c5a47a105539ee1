// Finding a program in the folders of a PATH value, on real files.
#include "support/temp_dir.hpp"
#include "sys/executable_search.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using sys::findExecutable;
using testing_support::TempDir;

TEST(FindExecutable, TakesTheFirstExecutableFileFromAbsoluteFoldersOnly) {
    TempDir dir;
    auto makeTool = [&](const std::string &relative, mode_t mode) {
        fs::path tool = dir.write(relative, "#!/bin/sh\n");
        ::chmod(tool.c_str(), mode);
    };
    makeTool("plain/tool", 0644);
    makeTool("first/tool", 0755);
    makeTool("second/tool", 0755);
    dir.mkdir("folder/tool");
    std::string d = dir.str();

    EXPECT_EQ(
        findExecutable("tool", d + "/plain:" + d + "/folder:" + d + "/first:" + d + "/second"),
        d + "/first/tool");
    EXPECT_EQ(findExecutable("tool", d + "/first/:" + d + "/second"), d + "/first/tool");
    EXPECT_EQ(findExecutable("tool", d + "/plain:" + d + "/folder"), std::nullopt);
    EXPECT_EQ(findExecutable("tool", ""), std::nullopt);
    EXPECT_EQ(findExecutable("first/tool", d), std::nullopt);

    // Empty and relative entries would mean the current folder: never used.
    char *previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir((d + "/first").c_str()), 0);
    EXPECT_EQ(findExecutable("tool", ":.:first"), std::nullopt);
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
}

} // namespace
