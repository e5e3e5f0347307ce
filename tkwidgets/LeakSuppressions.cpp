// Under LeakSanitizer: the font and X libraries below Tk keep caches that
// they free only when the process ends; they are not ours to release.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libX11.so\n"
           "leak:libXft.so\n"
           "leak:libxcb.so\n";
}

#endif
