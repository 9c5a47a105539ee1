// Copies between descriptors arrive whole, and a failure says which side it was on.
#include "support/temp_dir.hpp"
#include "sys/file_descriptor.hpp"
#include "sys/whole_file.hpp"
#include "sys/write_all.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>

namespace {

TEST(CopyAll, CopiesEverythingAndNamesTheSideThatFailed) {
    testing_support::TempDir dir;
    std::string bytes(200000, '\0'); // more than one read's worth
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const std::string from = dir.write("from", bytes).string();
    const std::string to = (dir.path() / "to").string();

    {
        sys::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
        sys::FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(in.valid() && out.valid());
        EXPECT_FALSE(sys::copyAll(in.get(), out.get()).has_value());
    }
    EXPECT_EQ(sys::readWholeFile(to, 1 << 20).bytes, bytes);

    sys::FileDescriptor writeOnly(::open(to.c_str(), O_WRONLY | O_CLOEXEC));
    sys::FileDescriptor readOnly(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(writeOnly.valid() && readOnly.valid());
    const auto readFailed = sys::copyAll(writeOnly.get(), readOnly.get());
    ASSERT_TRUE(readFailed.has_value());
    EXPECT_TRUE(readFailed->reading);
    EXPECT_EQ(readFailed->error, EBADF);
    const auto writeFailed = sys::copyAll(readOnly.get(), readOnly.get());
    ASSERT_TRUE(writeFailed.has_value());
    EXPECT_FALSE(writeFailed->reading);
    EXPECT_EQ(writeFailed->error, EBADF);
}

} // namespace
