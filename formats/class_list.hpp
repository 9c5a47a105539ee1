// The class lists a JVM writes with -XX:DumpLoadedClassList, merged into one that
// -Xshare:dump reads, so that one archive holds what each of several runs loaded.
//
// A list's lines: "#" starts a comment; "@" starts a directive ("@cp", "@lambda-proxy",
// "@lambda-form-invoker", ...); any other line names a class, "java/lang/Object",
// optionally followed by "id: N", and for a class of a custom loader by
// "super: N interfaces: N M source: PATH", whose numbers are the ids of classes listed
// before it in the same list. Java 24 and later number every class and refuse a list
// in which an id repeats, so lists cannot simply be put one after the other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formats {

// One list holding every class and directive of `lists`, each once. The first list's
// lines are kept as they are, without its comments. A later list's class is dropped
// when an earlier list named it (by its name, and for a custom loader's class its
// source too), and its id then stands for the earlier class's; each class it adds
// takes a new id above every id used so far, and its super and interface ids are
// renumbered to match. A directive is kept once, by its exact text. A line the merge
// cannot read (an unknown field, a number that is none, an id its list never gave) is
// left out, as the classes it would have added are only missed by the archive.
std::string mergeClassLists(const std::vector<std::string_view> &lists);

} // namespace formats
