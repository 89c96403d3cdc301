// Built into every sanitized program: its sanitizer settings and leak
// suppressions travel with it, so that it runs the same way when a test starts
// it with an environment of its own. The environment's options still win.

extern "C" {

// intercept_tls_get_addr=0: the runtimes of GCC 12 and clang 14 can take some
// blocks of glibc's dynamic TLS (the Qt plugins have them) for the layout of a
// glibc older than 2.25, and the leak check at exit then crashes reading a
// size that is none.
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "detect_leaks=1:intercept_tls_get_addr=0";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}

__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return
#include "lsan_supp.inc"
      ;
}

}  // extern "C"
