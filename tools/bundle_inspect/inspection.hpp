// Runs the launcher's own launch sequence on a bundle, with side effects held back,
// and gathers what it would do into a report.
#pragma once

#include "platform/platform.hpp"
#include "tools/bundle_inspect/report.hpp"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace inspect {

// The bundle given is not one that can be inspected (not a folder, say).
class InspectionRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The system's own provider, as the launcher would make it when started from the given
// executable path; the program that runs the inspection supplies it.
using ProviderFactory =
    std::function<std::unique_ptr<platform::Platform>(const std::string &executablePath)>;

// `programArguments` are handed to the sequence as the arguments the launcher was
// started with. The launch sequence, and the report's own reading of Info.plist, run on
// providers that `makeProvider` makes.
Report inspectBundle(const std::string &bundle, const std::vector<std::string> &programArguments,
                     const ProviderFactory &makeProvider);

} // namespace inspect
