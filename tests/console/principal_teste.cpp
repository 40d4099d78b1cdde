// main() of the console's test programs: a QApplication for the widgets, then GoogleTest.
// Without a platform named in the environment (test discovery at build time) the widgets
// run offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime records each thread's dynamic thread-local blocks as it hands them
// out; for the embedded database engine's plugin it records a block with a wild address and
// size on the main thread, and the leak check at exit then crashes while it reads that block
// ("Tracer caught signal 11") after every test passed. The console's test programs do without
// that record: what they keep in thread-local storage is also held elsewhere, so the leak
// check finds the same leaks. Options given in ASAN_OPTIONS still come on top of this.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The embedded database engine reads its lock folder once per process: one for the whole
    // program, in its scratch folder (the tests' databases live in folders of their own).
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const std::string bloqueio = std::filesystem::current_path() / "firebird-lock";
        std::filesystem::create_directories(bloqueio);
        ::setenv("FIREBIRD_LOCK", bloqueio.c_str(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
