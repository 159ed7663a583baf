// Any bytes as an animation controller: it parses what it can, and an animator playing it (its
// parameters set and triggered, every state visited) never crashes.
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/fuzz/FuzzInput.h"

// Parses the bytes as JSON, builds a controller from them in a fresh World, and steps a hero whose
// Animator plays it. Input that is too large or no JSON returns at once, and a refused controller
// skips the playing. The world sits in an inner block so that it is destroyed before the log is
// cleared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    const auto json = fuzz::Json(data, size);
    if (!json) return 0;
    {
        World world;
        world.sprites().LoadDocuments({{"Sprites/Fuzz.json", nlohmann::json::parse(R"({ "sprites": [
            { "name": "F0", "size": [2, 2] }, { "name": "F1", "size": [2, 2] } ] })")}});
        const AnimatorControllerRef controller =
            AnimatorController::Parse(*json, "Animations/Fuzz.json", &world.services());
        if (controller) {
            GameObject* hero = world.CreateGameObject("Hero");
            world.CreateGameObject("Body", hero->transform());
            hero->AddComponent<SpriteRenderer>();
            // Kept inactive while the Animator is added, so the hero is switched on only once the
            // controller is set.
            hero->SetActive(false);
            Animator* animator = hero->AddComponent<Animator>();
            animator->controller = controller;
            hero->SetActive(true);
            // Each parameter gets all three setters whatever its declared type, so mismatched
            // calls run too.
            for (const auto& parameter : controller->parameters) {
                animator->SetTrigger(parameter.name);
                animator->SetBool(parameter.name, true);
                animator->SetFloat(parameter.name, 2.0f);
            }
            for (int frame = 0; frame < 30; ++frame) world.Frame(1.0 / 60);
            // Play names each state directly, so states that no transition reaches are run as
            // well.
            for (const auto& state : controller->states) {
                animator->Play(state.name);
                for (int frame = 0; frame < 4; ++frame) world.Frame(1.0 / 60);
            }
        }
    }
    Log::Clear();
    return 0;
}
