// What a training run's end says: whether it failed, why in words that fit the cause,
// and the last lines the application wrote on each of its outputs.
#pragma once

#include "sys/child_process.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace bundle_make {

// How much of each output a training run keeps: its end, for the message. An
// application may write gigabytes while it is trained; only this much is held.
inline constexpr std::size_t kTrainingOutputKept = std::size_t{256} << 10;

// Why the finished run failed, absent when it ended as a training run should (its
// status 0, or asked to end at --training-seconds). The text begins with `which`, the
// run's name ("the training run of the bundle"), and ends with the run's last lines.
std::optional<std::string> trainingRunFailure(const sys::ChildResult &run,
                                              const std::string &which);

// The last lines of both outputs, each under a heading; "It wrote nothing." when both
// are empty.
std::string trainingRunOutput(const sys::ChildResult &run);

} // namespace bundle_make
