// The file a test runs for a program it names as a shell would: a name without a "/"
// is looked up in the folders of the test's PATH.
#pragma once

#include <string>

namespace testing_support {

// `program` itself when it holds a "/"; else the first executable of that name in the
// folders of PATH, or the name unchanged when there is none (starting it then fails,
// naming it).
std::string programPath(const std::string &program);

} // namespace testing_support
