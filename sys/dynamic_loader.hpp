// The dynamic loader (dlopen, dlsym, dlerror) as both providers use it: the loader's
// reason for a failure is read once, right after the call that failed, so that it is
// never an earlier, unrelated call's, and it is kept until someone asks for it.
#pragma once

#include <optional>
#include <string>

namespace sys {

class DynamicLoader {
  public:
    // dlopen with RTLD_LAZY; nullptr on failure.
    void *open(const std::string &path);
    // dlsym in one library; nullptr when it has no such symbol, and for a null handle,
    // which dlsym would take as "search the whole process".
    void *find(void *library, const std::string &name);
    // Records why a library was not handed to the loader at all, as the reason of a
    // failed open.
    void refuse(std::string reason);
    // The reason of the last open or find that failed, once; absent when the loader
    // gave none or it has been taken already.
    std::optional<std::string> takeError();

  private:
    std::optional<std::string> error_;
};

} // namespace sys
