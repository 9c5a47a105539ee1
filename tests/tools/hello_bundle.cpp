#include "hello_bundle.hpp"

namespace fs = std::filesystem;

namespace tools_test {

ToolRun makeHelloBundle(const std::string &bundleMake, const fs::path &bundle,
                        const std::vector<std::string> &moreOptions) {
    std::vector<std::string> command = {bundleMake,
                                        "--name",
                                        bundle.stem().string(),
                                        "--identifier",
                                        "org.example.hello",
                                        "--jar",
                                        BuildPaths::helloJar().value_or(""),
                                        "--main-class",
                                        "Hello",
                                        "--runtime",
                                        BuildPaths::jdkHome().value_or(""),
                                        "--link-runtime",
                                        "--output",
                                        bundle.string()};
    command.insert(command.end(), moreOptions.begin(), moreOptions.end());
    return run(command);
}

} // namespace tools_test
