#include "tools/bundle_make/messages.hpp"

#include <cstdio>
#include <iostream>

namespace bundle_make {

namespace {

Verbosity current = Verbosity::Normal;
bool progressShown = false;

} // namespace

void setVerbosity(Verbosity verbosity) {
    current = verbosity;
}

bool isVerbose() {
    return current == Verbosity::Verbose;
}

void warn(const std::string &text) {
    std::cerr << "bundle-make: warning: " << text << "\n";
}

void progress(const std::string &text) {
    if (current == Verbosity::Quiet)
        return;
    std::cerr << "bundle-make: " << text << std::endl;
    progressShown = true;
}

void showCommand(const std::vector<std::string> &arguments) {
    if (current != Verbosity::Verbose)
        return;
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += shellQuoted(argument);
    }
    std::cerr << "bundle-make: running: " << line << std::endl;
}

void reportElapsed(std::chrono::steady_clock::duration elapsed) {
    if (!progressShown || current == Verbosity::Quiet)
        return;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    std::cerr << "bundle-make: done in " << text << " s\n";
}

std::string shellQuoted(const std::string &argument) {
    const bool plain =
        !argument.empty() &&
        argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "0123456789@%+=:,./-_") == std::string::npos;
    if (plain)
        return argument;
    std::string quoted = "'";
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace bundle_make
