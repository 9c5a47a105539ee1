/* A real shared library that loads but does not define JLI_Launch. */
__attribute__((visibility("default"))) int notTheJavaLauncherEntry(void) {
    return 0;
}
