// The launcher's executable. main is exported: a runtime may look it up and run it
// again with the JVM's argument vector.
#include "launcher/entry.hpp"
#include "platform/posix/posix_platform.hpp"

int main(int argc, char **argv) {
    platform::posix::PosixPlatform platform;
    return launcher::runMain(argc, argv, platform);
}
