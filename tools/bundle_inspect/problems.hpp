// What is wrong with a bundle, found by looking at it directly rather than by the
// launch, which stops at the first failure: every key of the wrong kind, jars and
// class path entries that are not there, a working directory the launcher cannot
// change to, a JNLP bundle whose runtime has no deploy.jar, a jar manifest's Class-Path
// entry that is absolute, missing or leads out of the bundle, a link that leads out of
// the bundle (or a folder that could not be searched for one), and the failure texts (each one
// missing, and a version text without exactly one integer placeholder).
#pragma once

#include "core/launch_state.hpp"
#include "platform/platform.hpp"
#include "tools/bundle_inspect/report.hpp"

#include <string>
#include <vector>

namespace inspect {

// `state` is what the launch sequence left, however far it went.
std::vector<Problem> findProblems(const core::LaunchState &state, platform::Platform &provider);

} // namespace inspect
