#include "sys/dynamic_loader.hpp"

#include <dlfcn.h>
#include <utility>

namespace sys {

namespace {

std::optional<std::string> takeDlerror() {
    const char *error = ::dlerror();
    return error ? std::optional<std::string>(error) : std::nullopt;
}

} // namespace

void *DynamicLoader::open(const std::string &path) {
    ::dlerror(); // an earlier, unrelated error must not be taken for this one's
    void *library = ::dlopen(path.c_str(), RTLD_LAZY);
    if (!library)
        error_ = takeDlerror();
    return library;
}

void *DynamicLoader::find(void *library, const std::string &name) {
    // A library that did not load has no symbols; the null handle is not passed on.
    if (!library)
        return nullptr;
    ::dlerror();
    void *symbol = ::dlsym(library, name.c_str());
    if (!symbol)
        error_ = takeDlerror();
    return symbol;
}

void DynamicLoader::refuse(std::string reason) {
    error_ = std::move(reason);
}

std::optional<std::string> DynamicLoader::takeError() {
    return std::exchange(error_, std::nullopt);
}

} // namespace sys
