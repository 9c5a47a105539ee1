#include "support/isolated_run.hpp"

#include "sys/executable_search.hpp"

namespace testing_support {

sys::ChildResult runIsolated(const std::string &program, const std::vector<std::string> &arguments,
                             const std::vector<std::string> &environment,
                             const std::optional<std::string> &directory,
                             std::chrono::milliseconds deadline) {
    sys::ChildRequest request;
    request.arguments = arguments;
    request.executable = program.find('/') != std::string::npos
                             ? program
                             : sys::findExecutableOnPath(program).value_or(program);
    request.environment = environment;
    request.inheritEnvironment = false;
    request.workingDirectory = directory;
    request.deadline = deadline;
    return sys::runChild(request);
}

} // namespace testing_support
