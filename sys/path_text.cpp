#include "sys/path_text.hpp"

namespace sys {

std::string appendPathComponent(const std::string &base, const std::string &component) {
    if (base.empty())
        return component;
    std::string start = base;
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    std::size_t skip = 0;
    while (skip < component.size() && component[skip] == '/')
        ++skip;
    std::string rest = component.substr(skip);
    if (rest.empty())
        return start;
    if (start == "/")
        return "/" + rest;
    return start + "/" + rest;
}

} // namespace sys
