// Linked into every program of a sanitizer build: leaks and undefined
// behaviour in our code fail the run; caches that system libraries keep for
// the life of the process are named here one by one.
extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

const char* __lsan_default_suppressions() {
  return "leak:libX11.so\n"
         "leak:libXext.so\n"
         "leak:libXi.so\n"
         "leak:libXcursor.so\n"
         "leak:libxcb.so\n"
         "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libpulse.so\n"
         "leak:libasound.so\n";
}
}
