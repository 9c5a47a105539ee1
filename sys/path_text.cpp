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

std::vector<std::string> classPathElements(const std::string &classPath) {
    std::vector<std::string> elements;
    std::size_t start = 0;
    for (std::size_t colon = 0; colon != std::string::npos; start = colon + 1) {
        colon = classPath.find(':', start);
        std::string element = classPath.substr(start, colon - start);
        if (!element.empty())
            elements.push_back(std::move(element));
    }
    return elements;
}

} // namespace sys
