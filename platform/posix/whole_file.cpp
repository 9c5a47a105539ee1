#include "platform/posix/whole_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

std::optional<std::string> failed(std::string *problem, const std::string &reason) {
    if (problem)
        *problem = reason;
    return std::nullopt;
}

} // namespace

std::optional<std::string> readWholeFile(const std::string &path, std::string *problem) {
    // O_NONBLOCK only matters for a FIFO, which must not hang the open.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return failed(problem, std::strerror(errno));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return failed(problem, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return failed(problem, "not a regular file");
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(problem, std::strerror(errno));
        }
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace platform::posix
