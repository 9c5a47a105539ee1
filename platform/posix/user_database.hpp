// The user database's record of a user's home folder.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace platform::posix {

// pw_dir of the user's entry, read with getpwuid_r into a buffer of
// `suggestedBufferSize` bytes (sysconf(_SC_GETPW_R_SIZE_MAX)). When the system gives
// no size (-1, which POSIX allows and some C libraries answer), or the entry does not
// fit, the buffer starts at 1 KiB and grows up to 1 MiB. Absent when the lookup fails
// or there is no entry for the user id.
std::optional<std::string> userDatabaseHomeOf(uid_t uid, long suggestedBufferSize);

} // namespace platform::posix
