// Small jars for the tests: a zip file holding META-INF/MANIFEST.MF, stored or
// deflated as the jar tool does, and any class files named.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools_test {

struct ZipEntry {
    std::string name;
    std::string bytes;
};

// Writes a zip holding the entries in their order, all stored or all deflated.
void writeZip(const std::filesystem::path &path, const std::vector<ZipEntry> &entries,
              bool deflated);

// Writes a jar whose manifest is `manifest`, given as the file's exact bytes.
void writeJar(const std::filesystem::path &path, const std::string &manifest,
              bool deflated = false);

// Writes a jar with the manifest and the entries, stored.
void writeJarWithEntries(const std::filesystem::path &path, const std::string &manifest,
                         std::vector<ZipEntry> entries);

// Writes a jar with the manifest and a class file for each dotted class name, such as
// org.example.Main, each holding `classBytes` (by default a class file's magic number).
void writeJarWithClasses(const std::filesystem::path &path, const std::string &manifest,
                         const std::vector<std::string> &classes,
                         const std::string &classBytes = "\xCA\xFE\xBA\xBE");

} // namespace tools_test
