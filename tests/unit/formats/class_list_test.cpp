#include "formats/class_list.hpp"

#include <gtest/gtest.h>

namespace {

struct MergeCase {
    const char *what;
    std::vector<std::string_view> lists;
    std::string merged;
};

// Lists as Java 17 writes them (no ids for the built-in loaders' classes) and as Java
// 24+ writes them (an id on every class, a custom loader's classes naming the ids of
// their super class and interfaces).
const MergeCase kMergeCases[] = {
    {"the first list is kept without its comments",
     {"# NOTE: Do not modify this file.\n#\njava/lang/Object\n@cp Main 1 2\nMain\n"},
     "java/lang/Object\n@cp Main 1 2\nMain\n"},
    {"a later list adds only the classes and directives not listed yet",
     {"# one\njava/lang/Object\nMain\n@lambda-proxy Main run ()V\n",
      "# two\njava/lang/Object\njava/util/TreeMap\nMain\n@lambda-proxy Main run ()V\n"
      "@lambda-form-invoker [LF_RESOLVE] Holder invokeStatic L_L\n"},
     "java/lang/Object\nMain\n@lambda-proxy Main run ()V\n"
     "java/util/TreeMap\n@lambda-form-invoker [LF_RESOLVE] Holder invokeStatic L_L\n"},
    {"a directive differing in any way is another directive",
     {"@cp Main 7 14\n", "@cp Main 7 14\n@cp Main 2 7 14\n"},
     "@cp Main 7 14\n@cp Main 2 7 14\n"},
    {"a later list's new classes take ids above all used, its known ones map to theirs",
     {"java/lang/Object id: 0\njava/lang/Runnable id: 1\nMain id: 9\n",
      "java/lang/Object id: 0\njava/util/TreeMap id: 1\njava/lang/Runnable id: 2\n"
      "Task id: 3 super: 0 interfaces: 2 source: /app/plugin.jar\n"
      "Sub id: 4 super: 3 interfaces: 1 2 source: /app/plugin.jar\n"},
     "java/lang/Object id: 0\njava/lang/Runnable id: 1\nMain id: 9\n"
     "java/util/TreeMap id: 10\n"
     "Task id: 11 super: 0 interfaces: 1 source: /app/plugin.jar\n"
     "Sub id: 12 super: 11 interfaces: 10 1 source: /app/plugin.jar\n"},
    {"ids go on rising over a third list",
     {"A id: 0\nB id: 1\n", "A id: 0\nC id: 1\n",
      "C id: 0\nD id: 1\nE id: 2 super: 0 source: x.jar\n"},
     "A id: 0\nB id: 1\nC id: 2\nD id: 3\nE id: 4 super: 2 source: x.jar\n"},
    {"a custom loader's class is the same class only from the same source",
     {"Object id: 0\nPlugin id: 1\nTask id: 2 super: 0 source: /a.jar\n",
      "Object id: 0\nTask id: 1 super: 0 source: /a.jar\nTask id: 2 super: 0 source: /b.jar\n"
      "Step id: 3 super: 1 source: /a.jar\nPlugin id: 4 super: 0 source: /a.jar\n"},
     "Object id: 0\nPlugin id: 1\nTask id: 2 super: 0 source: /a.jar\n"
     "Task id: 3 super: 0 source: /b.jar\nStep id: 4 super: 2 source: /a.jar\n"
     "Plugin id: 5 super: 0 source: /a.jar\n"},
    {"a source may hold blanks",
     {"Object id: 0\nTask id: 1 super: 0 source: /My Apps/a.jar \n"},
     "Object id: 0\nTask id: 1 super: 0 source: /My Apps/a.jar\n"},
    {"lines the merge cannot read are left out, and so is what names their ids",
     {"Object id: 0\n"
      "Unknown id: 1 loader: app\n"
      "NotANumber id: one\n"
      "TooLarge id: 2147483648\n"
      "Twice id: 2 id: 3\n"
      "NoInterfaces id: 4 super: 0 interfaces: source: /a.jar\n"
      "NoSource id: 5 super: 0 source:\n"
      "UnknownSuper id: 6 super: 1 source: /a.jar\n"
      "ShortOfOne id: 7 super: 0 interfaces: 0 4 source: /a.jar\n"
      "  Indented id: 8\n"
      "Kept id: 2147483647\n",
      "Object id: 0\nAfterTheLargest id: 1\n"},
     "Object id: 0\nKept id: 2147483647\n"},
    {"nothing, and lists without a last line feed", {"", "A", "\n\nB\nA"}, "A\nB\n"},
};

TEST(MergeClassLists, KeepsEachClassAndDirectiveOnceWithIdsThatDoNotRepeat) {
    for (const MergeCase &c : kMergeCases)
        EXPECT_EQ(formats::mergeClassLists(c.lists), c.merged) << c.what;
}

} // namespace
