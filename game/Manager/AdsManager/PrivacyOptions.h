#pragma once

#include <functional>

namespace engine {
class Button;
class World;
}  // namespace engine

namespace game {

// The consent SDK's privacy entry points, shared by the start screen's consent manager and the
// settings menu: the privacy-options form (usable only where the SDK requires the entry point)
// and forgetting the stored consent, each in the consent SDK of a world.
namespace PrivacyOptions {

// The SDK requires a privacy-options entry point.
bool Required(engine::World& world);
// A privacy-options button is usable exactly when the entry point is required; returns that.
bool UpdateButton(engine::World& world, engine::Button* button);
// Shows the privacy-options form; `dismissed` runs when it is gone (an error is logged first).
void ShowForm(engine::World& world, std::function<void()> dismissed);
// The SDK forgets the stored consent.
void Reset(engine::World& world);

}  // namespace PrivacyOptions
}  // namespace game
