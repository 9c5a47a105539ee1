#include "core/failure_text.hpp"

#include <exception>

namespace core {

std::string failureText(platform::Platform &platform, const char *key) {
    try {
        return platform.localizedString(key);
    } catch (const std::exception &unreadable) {
        platform.log(std::string(unreadable.what()) + " The reason " + key +
                     " is shown by its key.");
        return key;
    }
}

} // namespace core
