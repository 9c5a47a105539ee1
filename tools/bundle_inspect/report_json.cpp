// The report as one JSON document, for scripts and CI: the same content as the text.
#include "tools/bundle_inspect/json.hpp"
#include "tools/bundle_inspect/report.hpp"

namespace inspect {

namespace {

json::Array texts(const std::vector<std::string> &items) {
    return json::Array(items.begin(), items.end());
}

json::Value runtimeValue(const RuntimeChoice &runtime) {
    json::Array checked;
    for (const CheckedPath &path : runtime.checkedPaths)
        checked.push_back(json::Object{{"path", path.path}, {"kind", path.kind}});
    json::Array probes;
    for (const Probe &probe : runtime.probes)
        probes.push_back(json::Object{{"tool", probe.tool},
                                      {"arguments", texts(probe.arguments)},
                                      {"standardOutput", probe.standardOutput},
                                      {"standardError", probe.standardError},
                                      {"failure", probe.failure}});
    return json::Object{{"source", runtime.inBundle ? "bundle" : "system"},
                        {"JVMRuntime", runtime.jvmRuntime},
                        {"requiredVersion", runtime.jvmRequired},
                        {"exactVersion", runtime.exactVersion},
                        {"jrePreferred", runtime.jrePreferred},
                        {"jdkPreferred", runtime.jdkPreferred},
                        {"runtimePath", runtime.runtimePath},
                        {"javaVersion", runtime.javaVersion},
                        {"checkedPaths", checked},
                        {"probes", probes},
                        {"searchLog", texts(runtime.searchLog)}};
}

json::Value libraryValue(const LibraryCheck &library) {
    return json::Object{{"path", library.path},
                        {"platforms", library.platforms},
                        {"loads", library.loads},
                        {"problem", library.problem},
                        {"hasJLILaunch", library.hasJliLaunch}};
}

} // namespace

std::string jsonReport(const Report &report, bool withLog) {
    json::Array arguments;
    for (std::size_t i = 0; i < report.arguments.size(); ++i) {
        const ArgumentEntry &entry = report.arguments[i];
        arguments.push_back(json::Object{{"index", i},
                                         {"text", entry.text},
                                         {"source", entry.source},
                                         {"detail", entry.detail}});
    }
    json::Array environment;
    for (const auto &[name, value] : report.environmentChanges)
        environment.push_back(json::Object{{"name", name}, {"value", value}});

    json::Value failure;
    if (!report.wouldLaunch)
        failure = json::Object{{"name", report.failureName}, {"reason", report.failureReason}};
    json::Value workingDirectory;
    if (report.workingDirectory)
        workingDirectory = json::Object{{"path", *report.workingDirectory},
                                        {"isFolder", report.workingDirectoryExists}};
    json::Value jnlpCopy;
    if (report.jnlpCopy)
        jnlpCopy = json::Object{{"source", report.jnlpCopy->source},
                                {"copy", report.jnlpCopy->copy},
                                {"error", report.jnlpCopy->error}};

    json::Array problems;
    for (const Problem &problem : report.problems)
        problems.push_back(json::Object{{"kind", problem.kind},
                                        {"key", problem.key},
                                        {"entry", problem.entry},
                                        {"text", problem.text}});
    json::Value cache;
    if (report.startUpCache)
        cache = json::Object{{"file", report.startUpCache->file},
                             {"kind", report.startUpCache->kind},
                             {"state", report.startUpCache->state},
                             {"why", texts(report.startUpCache->why)}};

    json::Object document{
        {"bundle", report.bundlePath},
        {"name", report.name},
        {"identifier", report.identifier},
        {"version", report.version},
        {"build", report.build},
        {"executable", report.executablePath},
        {"executablePlatforms", report.executablePlatforms},
        {"wouldLaunch", report.wouldLaunch},
        {"failure", failure},
        {"runtime", report.runtime ? runtimeValue(*report.runtime) : json::Value()},
        {"library", report.library ? libraryValue(*report.library) : json::Value()},
        {"arguments", arguments},
        {"appClassPath", report.appClassPath},
        {"workingDirectory", workingDirectory},
        {"privilegedRelaunchScript", report.privilegedRelaunchScript},
        {"jnlpCopy", jnlpCopy},
        {"environment", environment},
        {"startUpCache", cache},
        {"problems", problems},
    };
    if (withLog)
        document.emplace_back("log", texts(report.log));
    return json::write(document);
}

} // namespace inspect
