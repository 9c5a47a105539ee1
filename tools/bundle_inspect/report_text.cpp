// The report as text for a person: one section per part of the launch, the argument
// vector one entry a line with its source, the problems, and the verdict last. Every
// value is shown with its control characters escaped: one line of the report is one
// line, whatever the bundle holds. Only the probes' outputs keep their line feeds,
// each of their lines indented under the probe.
#include "tools/bundle_inspect/report.hpp"

#include "formats/info_keys.hpp"
#include "tools/bundle_inspect/terminal_text.hpp"

namespace inspect {

namespace {

std::string yesNo(bool value) {
    return value ? "yes" : "no";
}

std::string indented(const std::string &text, const std::string &indent) {
    std::string out = indent;
    for (char c : text) {
        out += c;
        if (c == '\n')
            out += indent;
    }
    return out;
}

void addRuntime(std::string &out, const RuntimeChoice &runtime) {
    out += "\nRuntime\n";
    if (runtime.inBundle) {
        out += "  in the bundle: JVMRuntime is '" + shown(runtime.jvmRuntime.value_or("")) + "'\n";
        out += "  runtime folder: " + shown(runtime.runtimePath.value_or("(none)")) + "\n";
    } else {
        out += "  the system search: the Info.plist has no JVMRuntime\n";
        out += "  required version: " +
               (runtime.jvmRequired ? shown(*runtime.jvmRequired) +
                                          (runtime.exactVersion ? " (exactly)" : " or later")
                                    : std::string("none (7 or later)")) +
               "\n";
        out += "  JRE preferred: " + yesNo(runtime.jrePreferred) +
               ", JDK preferred: " + yesNo(runtime.jdkPreferred) + "\n";
        for (const Probe &probe : runtime.probes) {
            std::string command = probe.tool;
            for (const std::string &argument : probe.arguments)
                command += " " + argument;
            out += "  probe: " + shown(command) + "\n";
            if (probe.failure)
                out += "    could not be run: " + shown(*probe.failure) + "\n";
            if (probe.standardOutput && !probe.standardOutput->empty())
                out += "    standard output:\n" +
                       indented(shown(*probe.standardOutput, LineFeeds::Kept), "      ") + "\n";
            if (probe.standardError && !probe.standardError->empty())
                out += "    standard error:\n" +
                       indented(shown(*probe.standardError, LineFeeds::Kept), "      ") + "\n";
        }
        if (!runtime.searchLog.empty()) {
            out += "  the search logged:\n";
            for (const std::string &line : runtime.searchLog)
                out += "    " + shown(line) + "\n";
        }
        out += "  found: " + shown(runtime.runtimePath.value_or("nothing")) + "\n";
    }
    for (const CheckedPath &checked : runtime.checkedPaths)
        out += "  checked " + shown(checked.path) + ": " + checked.kind + "\n";
}

void addLibrary(std::string &out, const LibraryCheck &library) {
    out += "\nLibrary\n";
    out += "  path: " + shown(library.path.value_or("(none)")) + "\n";
    if (library.platforms)
        out += "  for: " + shown(*library.platforms) + "\n";
    out += "  would load here: " + yesNo(library.loads);
    if (library.problem)
        out += " (" + shown(*library.problem) + ")";
    out += "\n  has JLI_Launch: " + yesNo(library.hasJliLaunch) + "\n";
}

void addArguments(std::string &out, const Report &report) {
    out += "\nArguments (" + std::to_string(report.arguments.size()) + ")\n";
    for (std::size_t i = 0; i < report.arguments.size(); ++i) {
        const ArgumentEntry &entry = report.arguments[i];
        std::string index = std::to_string(i);
        out += std::string(index.size() < 3 ? 3 - index.size() : 0, ' ') + index + "  '" +
               shown(entry.text) + "'  [" + entry.source;
        if (!entry.detail.empty())
            out += ": " + shown(entry.detail);
        out += "]\n";
    }
    if (report.appClassPath)
        out += "  application class path: " + shown(*report.appClassPath) + "\n";
}

void addSideEffects(std::string &out, const Report &report) {
    if (report.workingDirectory && *report.workingDirectory == formats::kStartFolder)
        out += "\nWorking directory: the folder the application is started from (.)\n";
    else if (report.workingDirectory)
        out += "\nWorking directory: " + shown(*report.workingDirectory) +
               (report.workingDirectoryExists
                    ? "\n"
                    : " (not a folder: the launcher would stay where it was started)\n");
    if (report.privilegedRelaunchScript)
        out += "\nPrivileged relaunch: the launcher would first ask to start again with "
               "administrator privileges, shown here as refused:\n  " +
               shown(*report.privilegedRelaunchScript) + "\n";
    if (report.jnlpCopy) {
        out += "\nJNLP file: " + shown(report.jnlpCopy->source) + " would be copied to " +
               shown(report.jnlpCopy->copy) + " (XXXXXX made unique)\n";
        if (report.jnlpCopy->error)
            out += "  the copy would fail: " + shown(*report.jnlpCopy->error) + "\n";
    }
    if (!report.environmentChanges.empty()) {
        out += "\nEnvironment\n";
        for (const auto &[name, value] : report.environmentChanges)
            out += value ? "  " + shown(name) + "=" + shown(*value) + "\n"
                         : "  " + shown(name) + " removed\n";
    }
}

} // namespace

std::string textReport(const Report &report, bool withLog) {
    std::string out = "Bundle: " + shown(report.bundlePath) + "\n";
    out += "Executable: " + shown(report.executablePath) + "\n";
    if (report.executablePlatforms)
        out += "  for: " + shown(*report.executablePlatforms) + "\n";
    if (report.runtime)
        addRuntime(out, *report.runtime);
    if (report.library)
        addLibrary(out, *report.library);
    if (report.wouldLaunch)
        addArguments(out, report);
    addSideEffects(out, report);

    out += "\nProblems (" + std::to_string(report.problems.size()) + ")\n";
    for (const Problem &problem : report.problems)
        out += "  - " + shown(problem.text) + "\n";
    if (withLog) {
        out += "\nLog\n";
        for (const std::string &line : report.log)
            out += "  " + shown(line) + "\n";
    }
    out += "\n";
    if (report.wouldLaunch)
        out += "Result: the bundle would launch.\n";
    else
        out += "Result: the bundle would not launch" +
               (report.failureName ? " (" + shown(*report.failureName) + ")" : std::string()) +
               ". The user would see:\n  " + shown(report.failureReason.value_or("")) + "\n";
    return out;
}

} // namespace inspect
