// Small jars for the tests: a zip file with a stored META-INF/MANIFEST.MF.
#pragma once

#include <filesystem>
#include <string>

namespace tools_test {

// Writes a jar whose manifest is `manifest`, given as the file's exact bytes.
void writeJar(const std::filesystem::path &path, const std::string &manifest);

} // namespace tools_test
