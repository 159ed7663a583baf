// Start-up: from starting the game's process to its first frame shown, headless and in a window
// (the window variant runs when there is a display: run the bench under xvfb-run -a). The game
// says "=== First frame shown" in its log once the frame is presented; the time is taken as that
// line arrives.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::filesystem::path& DataDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("trickstep-startup-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] { std::filesystem::remove_all(DataDir()); });
        return d;
    }();
    return dir;
}

struct Start {
    double seconds = -1;    // from the fork to the first-frame line; negative when it never came
    double cpuSeconds = 0;  // the whole run's, a figure a loaded machine changes less
};

Start StartGame(bool headless) {
    const std::string game =
        (std::filesystem::canonical("/proc/self/exe").parent_path() / "trickstep").string();
    const std::string data = DataDir().string();
    std::vector<const char*> argv = {game.c_str(), "--log", "--frames", "1", "--data-dir", data.c_str()};
    if (headless) argv.push_back("--headless");
    argv.push_back(nullptr);

    int fds[2];
    Start run;
    if (pipe(fds) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        execv(game.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    FILE* log = fdopen(fds[0], "r");
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, log) > 0) {
        if (run.seconds < 0 && std::string_view(line).find("=== First frame shown") != std::string_view::npos)
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::free(line);
    std::fclose(log);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

void BM_StartToFirstFrame(benchmark::State& state, bool headless) {
    double cpu = 0;
    for (auto _ : state) {
        const Start run = StartGame(headless);
        if (run.seconds < 0) {
            state.SkipWithError("the game did not show a first frame");
            return;
        }
        state.SetIterationTime(run.seconds);
        cpu += run.cpuSeconds;
    }
    state.counters["run_cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_StartToFirstFrame/headless", BM_StartToFirstFrame, true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    if (std::getenv("DISPLAY"))
        benchmark::RegisterBenchmark("BM_StartToFirstFrame/window", BM_StartToFirstFrame, false)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
