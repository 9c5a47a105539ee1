// The one plain record a launch fills step by step. Each step reads what earlier
// steps left here and adds its own values. The record lives until `launch` returns;
// the C strings handed to JLI_Launch point into it.
#pragma once

#include "platform/value.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace core {

// int JLI_Launch(int, char **, int, const char **, int, const char **, const char *,
//                const char *, const char *, const char *, jboolean, jboolean,
//                jboolean, jint)
using JLILaunchFunction = int (*)(int argc, char **argv, int jargc, const char **jargv,
                                  int appclassc, const char **appclassv, const char *fullversion,
                                  const char *dotversion, const char *pname, const char *lname,
                                  unsigned char javaargs, unsigned char cpwildcard,
                                  unsigned char javaw, int ergo);

struct LaunchState {
    // Handed in by main.
    char *commandName = nullptr;
    int progargc = 0;
    char **progargv = nullptr;

    // Step 1: bundle configuration.
    platform::Dictionary info;
    std::string bundlePath;

    // Step 2.
    bool isDebugging = false;

    // Step 3.
    std::string workingDirectory;

    // Step 5: runtime selection and loading.
    std::optional<std::string> jvmRuntime; // the JVMRuntime value
    std::optional<std::string> jvmRequired;
    bool exactVersion = false;
    bool jrePreferred = false;
    bool jdkPreferred = false;
    bool jnlpMode = false;
    std::optional<std::string> jnlpFileName; // the JVMJNLPLauncher value
    std::optional<std::string> runtimePath;
    std::optional<std::string> dylibPath;
    void *libraryHandle = nullptr;
    JLILaunchFunction jliLaunch = nullptr;

    // Steps 6 and 11: class path and library path.
    std::string javaDirectory;
    std::optional<std::string> classPath;
    std::vector<std::string> systemArguments;

    // Steps 7 to 9: options, default options, arguments, main class.
    std::vector<std::string> options;
    std::vector<std::string> defaultOptions;
    std::vector<std::string> arguments;
    std::optional<std::string> mainClassName;
    std::optional<std::string> jarLauncher;

    // Step 9 in JNLP mode.
    std::optional<std::string> appClassPath;
    std::optional<std::string> jnlpCopyPath;

    // Step 13: the filtered working copy of the program arguments (same pointers).
    std::vector<char *> programArguments;

    // Step 15: the argument vector and the storage of the entries it copies. The
    // vector's argc entries are followed by one null pointer that argc does not count:
    // the runtime may hand the vector to execv, which needs it.
    std::deque<std::string> vectorStorage;
    std::vector<char *> argumentVector;
    int argumentCount() const { return static_cast<int>(argumentVector.size()) - 1; }
};

} // namespace core
