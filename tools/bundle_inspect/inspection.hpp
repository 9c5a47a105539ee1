// Runs the launcher's own launch sequence on a bundle, with side effects held back,
// and gathers what it would do into a report.
#pragma once

#include "tools/bundle_inspect/report.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace inspect {

// The bundle given is not one that can be inspected (not a folder, say).
class InspectionRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `programArguments` are handed to the sequence as the arguments the launcher was
// started with.
Report inspectBundle(const std::string &bundle, const std::vector<std::string> &programArguments);

} // namespace inspect
