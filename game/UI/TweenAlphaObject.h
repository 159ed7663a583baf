#pragma once

#include "engine/core/Component.h"

namespace game {

// Makes the canvas group on its object pulse: its opacity eases to PULSE_ALPHA and back over
// PULSE_SECONDS each way, for as long as the object lives.
class TweenAlphaObject : public engine::Behaviour {
public:
    static constexpr float PULSE_ALPHA = 0.5f;
    static constexpr float PULSE_SECONDS = 2.0f;

    void Start() override;
};

}  // namespace game
