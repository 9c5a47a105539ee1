// The loader wrapper on the real dynamic loader: libraries load and give their
// symbols, and the reason of a failure is the loader's own, kept until it is read
// once.
#include "sys/dynamic_loader.hpp"

#include <gtest/gtest.h>

#include <string>

using sys::DynamicLoader;

namespace {

TEST(DynamicLoader, LoadsALibraryAndFindsItsSymbols) {
    DynamicLoader loader;
    void *library = loader.open("libm.so.6");
    ASSERT_NE(library, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(loader.find(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(loader.takeError(), std::nullopt);
}

TEST(DynamicLoader, KeepsTheReasonOfTheLastFailureUntilItIsReadOnce) {
    DynamicLoader loader;
    EXPECT_EQ(loader.open("/nonexistent/libjli.so"), nullptr);
    // A success afterwards leaves the failure's reason in place.
    void *library = loader.open("libm.so.6");
    ASSERT_NE(library, nullptr);
    const auto opened = loader.takeError();
    ASSERT_TRUE(opened.has_value());
    EXPECT_NE(opened->find("/nonexistent/libjli.so"), std::string::npos) << *opened;
    EXPECT_EQ(loader.takeError(), std::nullopt);

    EXPECT_EQ(loader.find(library, "no_such_symbol_here"), nullptr);
    const auto found = loader.takeError();
    ASSERT_TRUE(found.has_value());
    EXPECT_NE(found->find("no_such_symbol_here"), std::string::npos) << *found;

    loader.refuse("/B/libjli.so: cut short");
    EXPECT_EQ(loader.takeError(), "/B/libjli.so: cut short");
}

TEST(DynamicLoader, ANullHandleFindsNothingEvenWhatTheProcessHas) {
    DynamicLoader loader;
    EXPECT_EQ(loader.find(nullptr, "malloc"), nullptr);
    EXPECT_EQ(loader.takeError(), std::nullopt);
}

} // namespace
