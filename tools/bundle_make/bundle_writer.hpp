// Writes a planned bundle: built beside its place, checked, then moved there whole.
#pragma once

#include "tools/bundle_make/bundle_plan.hpp"

namespace bundle_make {

// Throws std::exception (a filesystem_error naming the path) when writing fails; the
// half-made folder is removed and an existing bundle at the output stays as it was.
void writeBundle(const BundlePlan &plan);

} // namespace bundle_make
