#include "sys/write_all.hpp"

#include "sys/retry_interrupted.hpp"

#include <cerrno>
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

std::optional<CopyFailure> copyAll(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = retryInterrupted([&] { return ::read(from, buffer, sizeof buffer); });
        if (count < 0)
            return CopyFailure{true, errno};
        if (count == 0)
            return std::nullopt;
        if (!writeAll(to, std::string_view(buffer, static_cast<std::size_t>(count))))
            return CopyFailure{false, errno};
    }
}

} // namespace sys
