// Small jars for the tests: a zip file holding only META-INF/MANIFEST.MF, stored or
// deflated as the jar tool does.
#pragma once

#include <filesystem>
#include <string>

namespace tools_test {

// Writes a jar whose manifest is `manifest`, given as the file's exact bytes.
void writeJar(const std::filesystem::path &path, const std::string &manifest,
              bool deflated = false);

} // namespace tools_test
