// A system call that a signal interrupts before it has done anything fails with EINTR;
// such a failure says nothing about the call itself, so it is simply made again.
#pragma once

#include <cerrno>

namespace sys {

// The result of `call()`, made again for as long as it fails (-1) with EINTR. Not for
// close(): a descriptor is released even when close is interrupted, and closing it
// again could close one another thread has just been given.
template <typename Call> auto retryInterrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result == -1 && errno == EINTR))
            return result;
    }
}

} // namespace sys
