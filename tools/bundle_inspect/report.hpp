// What bundle-inspect found out about a bundle: what the launch sequence would do with
// it, and what is wrong with it. Printed as text or as one JSON document.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace inspect {

struct ArgumentEntry {
    std::string text;   // as the JVM would receive it
    std::string source; // "command name", "system property", "option", "default option",
                        // "main class", "argument", "program argument"
    std::string detail; // where it comes from, and what the user's defaults changed
};

struct CheckedPath {
    std::string path;
    std::string kind; // "file", "folder" or "missing"
};

struct Probe {
    std::string tool;
    std::vector<std::string> arguments;
    std::optional<std::string> standardOutput;
    std::optional<std::string> standardError;
    std::optional<std::string> failure; // why it could not be run
};

struct RuntimeChoice {
    bool inBundle = false;
    std::optional<std::string> jvmRuntime;
    std::optional<std::string> jvmRequired;
    bool exactVersion = false;
    bool jrePreferred = false;
    bool jdkPreferred = false;
    std::optional<std::string> runtimePath;
    std::optional<std::string> javaVersion; // JAVA_VERSION of the runtime's release file
    std::vector<CheckedPath> checkedPaths;
    std::vector<Probe> probes;
    std::vector<std::string> searchLog;
};

struct LibraryCheck {
    std::optional<std::string> path;
    std::optional<std::string> platforms; // "macOS (arm64, x86_64)"; absent when unreadable
    bool loads = false;                   // would load here: a slice for this machine
    std::optional<std::string> problem;   // why it would not
    bool hasJliLaunch = false;            // every slice exports JLI_Launch
};

struct JnlpCopy {
    std::string source;
    std::string copy; // the name the copy would get
    std::optional<std::string> error;
};

// Something wrong with the bundle that the launch may not stop for.
struct Problem {
    // What is wrong, in a word for scripts: "value-kind", "missing-jar",
    // "missing-class-path-entry", "empty-class-path", "empty-class-path-element",
    // "unused-key", "java-folder", "working-directory", "system-jar", "shadowed-jar",
    // "link-out-of-bundle", "jnlp-runtime", "missing-executable", "user-defaults",
    // "failure-text", "start-up-cache", "library", "launcher".
    std::string kind;
    std::optional<std::string> key;   // the Info.plist or strings key it is about
    std::optional<std::string> entry; // the file, folder, link or value it is about
    std::string text;                 // in words, as the text report shows it
};

// The start-up cache the JVM options name (-XX:AOTCache=, -XX:SharedArchiveFile=).
struct StartUpCache {
    std::string file;
    std::string kind; // "AOT cache" or "class-data archive"
    // "current"; "changed": a jar or the runtime changed since it was made; "left out":
    // the launch leaves the option out, as the JVM could not use the file; "missing".
    std::string state;
    std::vector<std::string> why; // what changed, and why the launch leaves it out
};

struct Report {
    std::string bundlePath;
    // The bundle's own texts: CFBundleName, CFBundleIdentifier,
    // CFBundleShortVersionString and CFBundleVersion.
    std::optional<std::string> name;
    std::optional<std::string> identifier;
    std::optional<std::string> version;
    std::optional<std::string> build;
    std::string executablePath;
    std::optional<std::string> executablePlatforms; // absent when it cannot be read
    bool wouldLaunch = false;
    std::optional<std::string> failureName;
    std::optional<std::string> failureReason; // what the user would see

    std::optional<RuntimeChoice> runtime; // absent when the launch stopped before it
    std::optional<LibraryCheck> library;
    std::vector<ArgumentEntry> arguments; // empty when the launch stopped before them
    std::optional<std::string> appClassPath;

    std::optional<std::string> workingDirectory;
    bool workingDirectoryExists = false;
    std::optional<std::string> privilegedRelaunchScript;
    std::optional<JnlpCopy> jnlpCopy;
    std::vector<std::pair<std::string, std::optional<std::string>>> environmentChanges;

    std::optional<StartUpCache> startUpCache; // absent when no option names one
    std::vector<Problem> problems;
    std::vector<std::string> log;
};

std::string textReport(const Report &report, bool withLog);
// The log is in the document only with `withLog`.
std::string jsonReport(const Report &report, bool withLog);

} // namespace inspect
