// The game idling in a real window under Xvfb with the software renderer must sleep between
// frames instead of spinning, and stay small.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/support/RunGame.h"

namespace {

// An X server of our own on a free display; its number, or -1.
int StartXvfb(pid_t& server) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    server = fork();
    if (server == 0) {
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[16] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer) - 1);
    close(pipeFds[0]);
    return n > 0 ? std::atoi(buffer) : -1;
}

TEST(PresentationIdle, FifteenSecondsOnTheFirstScreensSleepBetweenFramesAndStaySmall) {
#ifdef TRICKSTEP_SANITIZED
    GTEST_SKIP() << "a budget of the Release build";
#endif
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    pid_t server = -1;
    const int display = StartXvfb(server);
    ASSERT_GE(display, 0) << "Xvfb did not start";

    testing_support::TempDir dir;
    const std::string binary = std::string(TRICKSTEP_BINARY_DIR) + "/trickstep";
    const std::string assets = std::string(TRICKSTEP_SOURCE_DIR) + "/assets";
    const std::string data = (dir / "data").string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t game = fork();
    if (game == 0) {
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // 900 frames at the 60 fps cap are 15 s.
        execl(binary.c_str(), binary.c_str(), "--assets", assets.c_str(), "--data-dir", data.c_str(), "--frames",
              "900", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const pid_t waited = wait4(game, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    ASSERT_EQ(waited, game);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game failed";
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    EXPECT_GE(wall, 14.5) << "the frame cap holds 60 fps";
    // A loop that spun instead of sleeping would use a whole core; what the drawing of the (busy,
    // animated) first screens costs is the render bench's budget.
    EXPECT_LT(cpu / wall, 0.5) << "cpu " << cpu << " s over " << wall << " s";
    EXPECT_LT(usage.ru_maxrss, 80'000'000 / 1024) << "max resident " << usage.ru_maxrss << " KiB";
}

}  // namespace
