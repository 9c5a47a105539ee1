// The launcher's executable. main is exported: a runtime may look it up and run it
// again with the JVM's argument vector.
#include "launcher/entry.hpp"
#ifdef __APPLE__
#include "platform/macos/macos_platform.hpp"
using HostPlatform = platform::macos::MacosPlatform;
#else
#include "platform/posix/posix_platform.hpp"
using HostPlatform = platform::posix::PosixPlatform;
#endif

int main(int argc, char **argv) {
    HostPlatform platform;
    return launcher::runMain(argc, argv, platform);
}
