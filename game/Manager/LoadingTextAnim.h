#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace game {

// "Loading." "Loading.." "Loading..." and round again, one step every `interval` seconds.
class LoadingTextAnim : public engine::Behaviour {
public:
    engine::Ref<engine::Text> loadingText;
    float interval = 1.0f;
    int maxDots = 3;
    float timer = 0;
    int dotCount = 1;

    void Start() override;
    void Update() override;

private:
    void Refresh();
};

}  // namespace game
