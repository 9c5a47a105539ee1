#include "sys/write_all.hpp"

#include "sys/retry_interrupted.hpp"

#include <unistd.h>

namespace sys {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            retryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        // A write that takes nothing would take nothing again: a failure, not a loop.
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace sys
