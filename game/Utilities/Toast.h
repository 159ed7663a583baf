#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class Text;
class World;
}  // namespace engine

namespace game {

// A short message near the bottom of the screen: the text pops in (0.3 s), holds for a second
// and fades out (1.1 s), all on game time. There is at most one toast on screen; a message asked
// for while one shows is dropped, not queued. The toast object is made from "Prefabs/Toast" under
// the "Canvas Popup 4" layer the first time a scene needs one, and reused for every message.
class Toast : public engine::Behaviour {
public:
    static constexpr const char* PREFAB_PATH = "Prefabs/Toast";

    // The group whose alpha fades the whole toast.
    engine::Ref<engine::CanvasGroup> Canvas;
    // The panel carrying the text.
    engine::Ref<engine::GameObject> Render;
    engine::Ref<engine::Text> TxtContent;
    // Hidden whenever a message shows or ends.
    engine::Ref<engine::GameObject> Bg;
    // From a message being taken until its fade ends: new messages are dropped meanwhile.
    bool IsStop = false;
    // False only during the one-second hold, the one time an early close is taken.
    bool isClosing = true;

    // Shows `content` in `world`, making the scene's toast first if it has none (one template
    // load later).
    static void Show(engine::World& world, const std::string& content);
    // The toast of the world's current scene, if it has one.
    static Toast* Instance(engine::World& world);

    // Closes the message early (a control on the template is bound to it).
    void OnCloseToast();

private:
    void Appear(const std::string& content);
    void FadeOut();
    void Finished();
};

}  // namespace game
