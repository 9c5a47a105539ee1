/* A stand-in for a Java runtime's libjli: JLI_Launch writes everything it was given
 * to a file and returns a chosen status, so the end-to-end tests can see the exact
 * command line the launcher built.
 *
 *   RECORDING_JLI_OUT     file the record is appended to (nothing written when unset)
 *   RECORDING_JLI_ENV     comma list of environment variables to record
 *   RECORDING_JLI_STATUS  the integer JLI_Launch returns (default 0)
 *   RECORDING_JLI_REENTER 1: the first call runs the executable's main again with the
 *                         vector it received; thread: it does so on a new thread and
 *                         waits for it, as the macOS runtime does
 *   RECORDING_JLI_RESTART 1: the first call executes /proc/self/exe again with the
 *                         process's own first argv (as an application restarting
 *                         itself in place does), once: it sets RECORDING_JLI_RESTARTED
 *
 * Record format, one item per line, "name=value" with the value percent-encoded (every
 * byte outside '!'..'~', and '%', written as %XX), or "name" alone for a null pointer:
 *   call=N, argc=N, argv=... (argc lines), jargc=N, jargv=..., appclassc=N,
 *   appclassv=..., fullversion, dotversion, pname, lname, javaargs, cpwildcard, javaw,
 *   ergo, cwd, launchCount (line absent when the symbol is not found), env.NAME=...
 *   (env.NAME alone when unset), then "end".
 */
#define _GNU_SOURCE // NOLINT(bugprone-reserved-identifier): asks glibc for dladdr
#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int calls = 0;

static void putEncoded(FILE *out, const char *name, const char *value) {
    if (!value) {
        fprintf(out, "%s\n", name);
        return;
    }
    fprintf(out, "%s=", name);
    for (const unsigned char *p = (const unsigned char *)value; *p; ++p) {
        if (*p < '!' || *p > '~' || *p == '%')
            fprintf(out, "%%%02X", *p);
        else
            fputc(*p, out);
    }
    fputc('\n', out);
}

static void putNumber(FILE *out, const char *name, long value) {
    fprintf(out, "%s=%ld\n", name, value);
}

static void putList(FILE *out, const char *countName, const char *name, int count,
                    const char *const *items) {
    putNumber(out, countName, count);
    for (int i = 0; items && i < count; ++i)
        putEncoded(out, name, items[i]);
}

static void putEnvironment(FILE *out) {
    const char *names = getenv("RECORDING_JLI_ENV");
    if (!names || !*names)
        return;
    char *copy = strdup(names);
    if (!copy)
        return;
    char *rest = copy;
    for (char *name; (name = strsep(&rest, ",")) != NULL;) {
        if (!*name)
            continue;
        char label[512];
        snprintf(label, sizeof label, "env.%s", name);
        putEncoded(out, label, getenv(name));
    }
    free(copy);
}

static void record(int argc, char **argv, int jargc, const char **jargv, int appclassc,
                   const char **appclassv, const char *fullversion, const char *dotversion,
                   const char *pname, const char *lname, unsigned char javaargs,
                   unsigned char cpwildcard, unsigned char javaw, int ergo) {
    const char *path = getenv("RECORDING_JLI_OUT");
    if (!path || !*path)
        return;
    FILE *out = fopen(path, "a");
    if (!out)
        return;
    putNumber(out, "call", calls);
    putList(out, "argc", "argv", argc, (const char *const *)argv);
    putList(out, "jargc", "jargv", jargc, jargv);
    putList(out, "appclassc", "appclassv", appclassc, appclassv);
    putEncoded(out, "fullversion", fullversion);
    putEncoded(out, "dotversion", dotversion);
    putEncoded(out, "pname", pname);
    putEncoded(out, "lname", lname);
    putNumber(out, "javaargs", javaargs);
    putNumber(out, "cpwildcard", cpwildcard);
    putNumber(out, "javaw", javaw);
    putNumber(out, "ergo", ergo);
    char cwd[PATH_MAX];
    putEncoded(out, "cwd", getcwd(cwd, sizeof cwd));
    const int *launchCount = (const int *)dlsym(RTLD_DEFAULT, "_ZN8launcher11launchCountE");
    if (launchCount)
        putNumber(out, "launchCount", *launchCount);
    putEnvironment(out);
    fputs("end\n", out);
    fclose(out);
}

typedef int (*MainEntry)(int, char **);

struct MainRun {
    MainEntry entry;
    int argc;
    char **argv;
};

static void *runMain(void *context) {
    struct MainRun *run = (struct MainRun *)context;
    run->entry(run->argc, run->argv);
    return NULL;
}

static void runMainAgain(int argc, char **argv, int onNewThread) {
    MainEntry entry = (MainEntry)dlsym(RTLD_DEFAULT, "main");
    if (!entry)
        return;
    struct MainRun run = {entry, argc, argv};
    pthread_t thread;
    if (onNewThread && pthread_create(&thread, NULL, runMain, &run) == 0)
        pthread_join(thread, NULL);
    else if (!onNewThread)
        runMain(&run);
}

// Executes this process's image again with the argv it was started with, read back
// from /proc/self/cmdline. Returns only when that fails.
static void restartInPlace(void) {
    if (getenv("RECORDING_JLI_RESTARTED"))
        return;
    FILE *in = fopen("/proc/self/cmdline", "rb");
    if (!in)
        return;
    static char bytes[65536];
    size_t size = fread(bytes, 1, sizeof bytes - 1, in);
    fclose(in);
    bytes[size] = '\0';
    static char *args[1024];
    int count = 0;
    for (size_t at = 0; at < size && count < 1023; at += strlen(bytes + at) + 1)
        args[count++] = bytes + at;
    args[count] = NULL;
    setenv("RECORDING_JLI_RESTARTED", "1", 1);
    execv("/proc/self/exe", args);
}

__attribute__((visibility("default"))) int
JLI_Launch(int argc, char **argv, int jargc, const char **jargv, int appclassc,
           const char **appclassv, const char *fullversion, const char *dotversion,
           const char *pname, const char *lname, unsigned char javaargs, unsigned char cpwildcard,
           unsigned char javaw, int ergo) {
    ++calls;
    record(argc, argv, jargc, jargv, appclassc, appclassv, fullversion, dotversion, pname, lname,
           javaargs, cpwildcard, javaw, ergo);

    const char *restart = getenv("RECORDING_JLI_RESTART");
    if (calls == 1 && restart && strcmp(restart, "1") == 0)
        restartInPlace();

    const char *reenter = getenv("RECORDING_JLI_REENTER");
    if (calls == 1 && reenter && strcmp(reenter, "1") == 0)
        runMainAgain(argc, argv, 0);
    else if (calls == 1 && reenter && strcmp(reenter, "thread") == 0)
        runMainAgain(argc, argv, 1);

    const char *status = getenv("RECORDING_JLI_STATUS");
    return status ? atoi(status) : 0;
}
