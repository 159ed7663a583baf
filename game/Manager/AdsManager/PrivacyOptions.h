#pragma once

#include <functional>

namespace engine {
class Button;
}

namespace game {

// The consent SDK's privacy entry points, shared by the start screen's consent manager and the
// settings menu: the privacy-options form (usable only where the SDK requires the entry point)
// and forgetting the stored consent.
namespace PrivacyOptions {

// The SDK requires a privacy-options entry point.
bool Required();
// A privacy-options button is usable exactly when the entry point is required; returns that.
bool UpdateButton(engine::Button* button);
// Shows the privacy-options form; `dismissed` runs when it is gone (an error is logged first).
void ShowForm(std::function<void()> dismissed);
// The SDK forgets the stored consent.
void Reset();

}  // namespace PrivacyOptions
}  // namespace game
