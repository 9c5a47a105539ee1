/* A libjli whose constructor leaves a mark: loading it, even without calling anything,
 * creates the file CONSTRUCTOR_JLI_MARK names. bundle-inspect must leave no mark. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void leaveMark(void) {
    const char *mark = getenv("CONSTRUCTOR_JLI_MARK");
    if (mark) {
        int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    }
}

__attribute__((visibility("default"))) int JLI_Launch(void) {
    return 0;
}
