#include "support/program_path.hpp"

#include "sys/executable_search.hpp"

namespace testing_support {

std::string programPath(const std::string &program) {
    if (program.find('/') != std::string::npos)
        return program;
    return sys::findExecutableOnPath(program).value_or(program);
}

} // namespace testing_support
