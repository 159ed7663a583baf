/*
 * These tests cover how a renderer is chosen for the machine: whether a GL renderer string names a
 * software driver, whether a device folder suggests a usable GPU, and whether a driver asked for
 * by name is taken. The first works on strings alone. The second builds a small device folder for
 * each case and sets Mesa's environment variables around the call, on Linux only. The third opens
 * a real SDL window on the dummy video driver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RendererChoice.h"
#include "tests/support/RunGame.h"

namespace engine {
namespace {

TEST(RendererChoice, SoftwareGLDriversAreToldFromHardwareOnes) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"Software Rasterizer", true}, Case{"Mesa X11 swrast", true},
                          Case{"GDI Generic", true}, Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          // Hardware drivers built on LLVM name it too.
                          Case{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                          Case{"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false}, Case{"", false}}) {
        EXPECT_EQ(IsSoftwareGLRenderer(c.glRenderer), c.software) << c.glRenderer;
    }
}

#if defined(__linux__) && !defined(__ANDROID__)
// A device folder with some of what a GPU leaves there, and Mesa's own switches.
TEST(RendererChoice, AGpuIsThereOnlyWithARenderNodeOrAnNvidiaDeviceAndMesaNotForcedToSoftware) {
    struct Case {
        const char* what;
        std::vector<std::string> devices;
        // An empty optional leaves the variable unset, which is a different case from setting it
        // to "0".
        std::optional<std::string> libglSoftware, gallium;
        bool gpu;
    };
    const std::vector<Case> cases = {
        {"no devices at all", {}, {}, {}, false},
        {"a display controller without rendering", {"dri/card0"}, {}, {}, false},
        {"a render node", {"dri/card0", "dri/renderD128"}, {}, {}, true},
        {"NVIDIA's driver", {"nvidia0"}, {}, {}, true},
        {"Mesa told to draw in software", {"dri/renderD128"}, "1", {}, false},
        {"the switch set to 0", {"dri/renderD128"}, "0", {}, true},
        {"llvmpipe asked for", {"dri/renderD128"}, {}, "llvmpipe", false},
        {"a hardware gallium driver asked for", {"dri/renderD128"}, {}, "radeonsi", true},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        // Opening a file for writing does not create missing folders, so dri has to exist before
        // card0 or renderD128 is made in it.
        std::filesystem::create_directories(dir.path() / "dri");
        for (const std::string& device : c.devices) std::ofstream(dir.path() / device) << "";
        if (c.libglSoftware) setenv("LIBGL_ALWAYS_SOFTWARE", c.libglSoftware->c_str(), 1);
        if (c.gallium) setenv("GALLIUM_DRIVER", c.gallium->c_str(), 1);
        EXPECT_EQ(MayHaveGpu(dir.path()), c.gpu) << c.what;
        // The environment belongs to the whole process, so a switch left set would carry over into
        // the next case. The check above is an EXPECT, so these lines are reached even when it
        // fails.
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
        unsetenv("GALLIUM_DRIVER");
    }
}
#endif

// On SDL's dummy video driver only the software renderer exists: it is what a window gets
// without a name, and a name the player gives wins.
TEST(RendererChoice, ANamedDriverIsTaken) {
    // SDL reads this variable when its video subsystem starts, so it must be set before that.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no dummy video driver";
    SDL_Window* window = SDL_CreateWindow("choice", 0, 0, 64, 64, 0);
    ASSERT_NE(window, nullptr);
    std::string description;
    SDL_Renderer* renderer = CreateWindowRenderer(window, false, "software", description);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(description, "software: as asked (software)");
    // Taken down in the reverse order of creation: the renderer, the window it draws to, then the
    // video subsystem.
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine
