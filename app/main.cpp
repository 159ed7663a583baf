#include "app/App.h"
#include "app/CommandLine.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Start-up makes big short-lived buffers (painted sprites, music being synthesized). glibc
    // otherwise raises its mmap threshold after the first such free and keeps every later one in
    // the heap for good; a fixed threshold gives them back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    int exitCode = 0;
    const auto options = app::ParseCommandLine(argc, argv, exitCode);
    if (!options) return exitCode;
    return app::RunGame(*options);
}
