// Any bytes as an input action asset: it loads what it can, and enabling it, masking its bindings
// and pressing keys and pad controls through it never crash.
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    const auto text = fuzz::Text(data, size);
    if (!text) return 0;
    {
        InputSystem input;
        World world;
        world.AddSubsystem(&input);
        auto asset = InputActionAsset::FromText(*text, "Input/Fuzz.json");
        asset->BindTo(input);
        asset->Enable();
        for (const char* key : {"space", "a", "d", "escape"}) input.InjectKey(key, true);
        input.InjectPad("leftStick/x", -1.0f);
        world.Frame(1.0 / 60);
        for (const auto& scheme : asset->controlSchemes()) asset->SetBindingMask(scheme.bindingGroup);
        for (const char* key : {"space", "a", "d", "escape"}) input.InjectKey(key, false);
        world.Frame(1.0 / 60);
        asset->Disable();
    }
    Log::Clear();
    return 0;
}
