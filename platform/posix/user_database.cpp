#include "platform/posix/user_database.hpp"

#include "platform/posix/posix_platform.hpp"

#include <cerrno>
#include <cstdint>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::posix {

namespace {
constexpr long fallbackBufferSize = 1024;
constexpr long largestBufferSize = 1024L * 1024;
} // namespace

std::optional<std::string> userDatabaseHomeOf(uid_t uid, long suggestedBufferSize) {
    long size = suggestedBufferSize > 0 ? suggestedBufferSize : fallbackBufferSize;
    for (;;) {
        std::vector<char> buffer(static_cast<std::size_t>(size));
        struct passwd entry {};
        struct passwd *result = nullptr;
        const int status = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result);
        if (status == 0)
            return result && result->pw_dir ? std::optional<std::string>(result->pw_dir)
                                            : std::nullopt;
        if (status != ERANGE || size >= largestBufferSize)
            return std::nullopt;
        size *= 2;
    }
}

std::optional<std::string> PosixPlatform::userDatabaseHome() {
    // The answer is held as a signed 32-bit value; -1 (no size known) or a size too
    // small for the entry falls back to a growing buffer.
    const auto suggested = static_cast<std::int32_t>(::sysconf(_SC_GETPW_R_SIZE_MAX));
    return userDatabaseHomeOf(::getuid(), suggested);
}

} // namespace platform::posix
