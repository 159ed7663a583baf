/*
 * Builds either consent form from UI objects and turns button clicks into an answer that is
 * polled. The constructor lays out backdrop, panel, texts and buttons; the click handlers only
 * record a choice, and Answered hands it over when the runtime asks. The objects belong to the
 * world while this class holds references to them, so each use must allow for their having been
 * destroyed already. The destructor detaches the handlers before it removes the canvas.
 */
#include "engine/sdk/consent/ConsentFormOverlay.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/sdk/OverlayWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::consent {
namespace {

const Color BACKDROP{0.03f, 0.04f, 0.06f, 0.85f};
const Color PANEL{0.18f, 0.20f, 0.27f, 1.0f};
const Color ACCEPT{0.20f, 0.55f, 0.32f, 1.0f};
// Also used for Close, which leaves Accept as the only green button.
const Color DECLINE{0.34f, 0.36f, 0.43f, 1.0f};
const Color BODY{0.86f, 0.88f, 0.92f, 1.0f};

constexpr const char* CONSENT_TITLE = "Your privacy";
constexpr const char* CONSENT_BODY =
    "We and our ad partners would like to use your device's data to show you personalised ads and to "
    "measure them. You can change your answer at any time in the privacy options.";
constexpr const char* PRIVACY_TITLE = "Privacy options";

// Anchored at `anchor` around its centre.
RectTransform* Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    return overlay_ui::Place(object, anchor, {0.5f, 0.5f}, position, size);
}

// The name is part of the object path that scripts click, so renaming a button breaks them.
// Positions count from the middle of the panel's bottom edge: at y 90 a button 100 high spans 40
// to 140.
Button* MakeButton(GameObject& panel, const char* name, glm::vec2 position, const Color& color) {
    Button* button = overlay_ui::MakeButton(panel, name, name, color);
    auto* image = button->gameObject()->GetComponent<Image>();
    image->sprite = panel.world().sprites().Named("UIButton");
    image->type = Image::Type::Sliced;
    Place(*button->gameObject(), {0.5f, 0.0f}, position, {300.0f, 100.0f});
    return button;
}

// Names the stored answer so the user knows what Close would keep; None leaves the switch and gets
// the last sentence.
std::string PrivacyBody(ConsentChoice current) {
    std::string body =
        "You can let us and our ad partners use your device's data for personalised ads, or refuse it. ";
    switch (current) {
        case ConsentChoice::Accepted:
            return body + "You have currently accepted.";
        case ConsentChoice::Declined:
            return body + "You have currently declined.";
        case ConsentChoice::None:
            break;
    }
    return body + "You have not answered yet.";
}

}  // namespace

ConsentFormOverlay::ConsentFormOverlay(World& world, Kind kind, ConsentChoice current) {
    const bool privacy = kind == Kind::PrivacyOptions;
    GameObject* root =
        overlay_ui::MakeCanvas(world, privacy ? PRIVACY_OBJECT_NAME : CONSENT_OBJECT_NAME, SORTING_ORDER);
    m_root = root;
    RectTransform::Of(*overlay_ui::MakeImage(*root, "Backdrop", BACKDROP)->gameObject())->Stretch();

    Image* panel = overlay_ui::MakeImage(*root, "Panel", PANEL);
    panel->sprite = root->world().sprites().Named("UIPanel");
    panel->type = Image::Type::Sliced;
    // The title, body and buttons are children of this panel, so their anchors and offsets are
    // relative to its 1100 by 620 box.
    Place(*panel->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {1100.0f, 620.0f});
    GameObject& box = *panel->gameObject();

    Place(*overlay_ui::MakeLabel(box, "Title", privacy ? PRIVACY_TITLE : CONSENT_TITLE, 60.0f, Color::White())
               ->gameObject(),
          {0.5f, 1.0f}, {0.0f, -80.0f}, {1000.0f, 90.0f});
    Place(*overlay_ui::MakeLabel(box, "Body", privacy ? PrivacyBody(current) : CONSENT_BODY, 36.0f, BODY)
               ->gameObject(),
          {0.5f, 0.5f}, {0.0f, 30.0f}, {960.0f, 240.0f});

    // Buttons are 300 wide. Two at -200 and 200 leave a gap of 100; three at -340, 0 and 340 leave
    // gaps of 40 and reach 490 from the centre, inside the panel's half width of 550.
    const float spacing = privacy ? 340.0f : 200.0f;
    m_decline = MakeButton(box, "Decline", {-spacing, 90.0f}, DECLINE);
    m_accept = MakeButton(box, "Accept", {privacy ? 0.0f : spacing, 90.0f}, ACCEPT);
    // Each handler overwrites the last choice, so if two buttons are clicked before the next poll,
    // the later one wins. Capturing this is sound only because the class cannot be copied and its
    // destructor clears the handlers.
    m_accept->clicked.Add([this] {
        m_pressed = true;
        m_choice = ConsentChoice::Accepted;
    });
    m_decline->clicked.Add([this] {
        m_pressed = true;
        m_choice = ConsentChoice::Declined;
    });
    if (privacy) {
        m_close = MakeButton(box, "Close", {spacing, 90.0f}, DECLINE);
        // Close needs m_pressed as well: None alone is also the value before any click, and
        // Answered could not tell the two apart.
        m_close->clicked.Add([this] {
            m_pressed = true;
            m_choice = ConsentChoice::None;
        });
    }
    // Keys and pads start on the choice that gives nothing away: an early press never consents.
    auto* focus = root->AddComponent<FocusScope>();
    focus->firstSelected = privacy ? m_close->gameObject() : m_decline->gameObject();
    // On the consent form m_close was never set, so no cancel button is named there and the user
    // has to choose Accept or Decline.
    focus->cancelButton = m_close;
}

ConsentFormOverlay::~ConsentFormOverlay() {
    // The buttons live until the end of the frame; nothing may reach this overlay through them.
    for (Button* button : {m_accept.Get(), m_decline.Get(), m_close.Get()}) {
        // The test covers Close on the consent form, and buttons that went away with their scene.
        if (button) button->clicked.Clear();
    }
    if (GameObject* root = m_root.Get()) root->world().Destroy(root);
}

// Leaves choice untouched when it returns false, so callers should set it beforehand.
bool ConsentFormOverlay::Answered(ConsentChoice& choice) const {
    // Objects that are gone count as an answer of None. Otherwise the runtime would hold the form
    // forever, and each later request would fail because a form is showing.
    if (!m_root) {
        choice = ConsentChoice::None;
        return true;
    }
    if (!m_pressed) return false;
    choice = m_choice;
    return true;
}

}  // namespace engine::consent
