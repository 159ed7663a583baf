/*
 * Runs the tutorial as a state machine over currentStep: Show sets a whole number when an
 * instruction appears, and TutorialAdquired adds a half once its move is learned. Update polls the
 * player's x to finish the walk and to start the jump and dash steps, while the walk and double
 * jump start through StartFirstStep and SlowStartDoubleJump. The slow steps share
 * isTimeScaleTrigger with the IESlowDown routine, and clearing it is how TutorialAdquired stops
 * the slowing. Start has to run first, since it gathers the buttons to hide and saves the fog
 * colour that the fade routines scale.
 */
#include "game/Player/TutorialManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Input/OnScreenControls.h"
#include "game/Player/PlayerMovement.h"
#include "game/Utilities/PlayerPrefsManager.h"

namespace game {
namespace {

// The tagged objects under `root`, hidden ones too: the on-screen buttons are often hidden until
// the screen is first touched, and the tutorial must still hold them back then.
void CollectTagged(engine::GameObject& root, std::string_view tag, TutorialManager::Buttons& out) {
    if (root.tag == tag) out.emplace_back(&root);
    // Depth first, a parent before its children, so the first match in this order is the one Start
    // keeps as the jump or dash button.
    for (std::size_t i = 0; i < root.childCount(); ++i) CollectTagged(*root.child(i), tag, out);
}

}  // namespace

bool TutorialManager::isShowing() const {
    return gameObject()->activeInHierarchy();
}

bool TutorialManager::LevelPassed() {
    return PlayerPrefsManager::LevelReached(world().prefs()) > 0;
}

// Without a player this reads 0, which still passes a required position of 0 or less.
float TutorialManager::PlayerX() const {
    const PlayerMovement* player = playerMovement.Get();
    return player ? player->transform()->position().x : 0.0f;
}

engine::Text* TutorialManager::TextAt(int index) const {
    // The negative test comes before the cast, which would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<std::size_t>(index) >= listTutorialText.size()) return nullptr;
    return listTutorialText[static_cast<std::size_t>(index)].Get();
}

engine::Animator* TutorialManager::AnimatorOf(int index) const {
    engine::Text* text = TextAt(index);
    return text ? text->gameObject()->GetComponent<engine::Animator>() : nullptr;
}

void TutorialManager::Start() {
    if (LevelPassed()) {
        gameObject()->SetActive(false);
        return;
    }
    playerMovement = world().FindObjectOfType<PlayerMovement>();
    moveButton.clear();
    Buttons jump;
    Buttons dash;
    // The true asks for inactive controls as well, in line with CollectTagged, which also descends
    // into hidden children.
    for (OnScreenControls* controls : world().FindObjectsOfType<OnScreenControls>(true)) {
        CollectTagged(*controls->gameObject(), TAG_MOVE_BUTTON, moveButton);
        CollectTagged(*controls->gameObject(), TAG_JUMP_BUTTON, jump);
        CollectTagged(*controls->gameObject(), TAG_DASH_BUTTON, dash);
    }
    jumpButton = jump.empty() ? engine::Ref<engine::GameObject>() : jump.front();
    dashButton = dash.empty() ? engine::Ref<engine::GameObject>() : dash.front();
    // Copies of the references just found, so these lists must be built after the search. A
    // missing button goes in as an empty reference, which Show skips.
    m_jumpOnly = {jumpButton};
    m_dashOnly = {dashButton};
    // Hides the buttons, so it can only come after the lists above are filled.
    ResetTutorial();
    if (engine::Image* image = fog.Get()) {
        // Saved before the image is cleared: the fog routines take their full alpha from this
        // colour, and a copy made afterwards would keep the fog invisible.
        defaultFogColor = image->color;
        image->color = engine::Color(0, 0, 0, 0);
    }
    // Takes the spawn position as the base, so the first Update does not count the way from x 0 as
    // walked.
    lastX = PlayerX();
}

void TutorialManager::Update() {
    if (LevelPassed()) gameObject()->SetActive(false);
    if (!playerMovement) return;
    // Exact float comparisons hold here because the steps are whole and half numbers, which a
    // float stores without rounding.
    if (currentStep == 0.0f) {
        const float x = PlayerX();
        // Adds up the way in both directions: 2 units right and 1.5 back left make 3.5, which
        // passes the default requirement of 3 although the player ends only 0.5 from the start.
        totalDistanceX += std::abs(x - lastX);
        lastX = x;
        if (totalDistanceX > moveDistanceRequire) TutorialAdquired(0);
    }
    // Called each frame until the player reaches x 1; Show then sets currentStep to 1, so this
    // condition stops matching. The dash works the same way from x 7.
    if (currentStep == 0.5f) TutorialStart(1, m_jumpOnly, 1);
    if (currentStep == 2.5f) TutorialSlowStart(3, m_dashOnly, 7);
}

void TutorialManager::NormalSpeed() {
    world().time().SetTimeScale(std::max(minimumTimeScale, 1.0f));
}

// Leaves currentStep alone; StartFirstStep brings it back to 0 through Show.
void TutorialManager::ResetTutorial() {
    totalDistanceX = 0;
    NormalSpeed();
    for (const auto& button : moveButton) {
        if (button) button->SetActive(false);
    }
    if (jumpButton) jumpButton->SetActive(false);
    if (dashButton) dashButton->SetActive(false);
}

// The index only picks the text to put away; the step itself moves on from currentStep. Learning
// the double jump takes 2 to 2.5, the value Update waits for before it offers the dash.
void TutorialManager::TutorialAdquired(int tutorialTextIndex) {
    NormalSpeed();
    if (engine::Animator* animator = AnimatorOf(tutorialTextIndex)) animator->speed = 1;
    if (engine::Text* text = TextAt(tutorialTextIndex)) text->gameObject()->SetActive(false);
    currentStep += 0.5f;
    // Ends a slow-down still in progress at its next check and lets the next slow step pass the
    // guard in TutorialSlowStart.
    isTimeScaleTrigger = false;
    StartCoroutine(IEFadeFog(timeToSlowest * 0.5f));
}

void TutorialManager::TutorialStart(int tutorialTextIndex, const Buttons& buttons, float positionXRequire) {
    if (PlayerX() < positionXRequire) return;
    if (tutorialTextIndex == 0) {
        // Only walking counts: the respawn that starts this step has just moved the character to
        // the spawn point, and that jump is no distance walked.
        totalDistanceX = 0;
        lastX = PlayerX();
    }
    Show(tutorialTextIndex, buttons);
}

// Only adds buttons: those of earlier steps stay on, so the player keeps the moves already taught.
void TutorialManager::Show(int tutorialTextIndex, const Buttons& buttons) {
    currentStep = static_cast<float>(tutorialTextIndex);
    // All instructions go off first, so no two show together even when a step starts before the
    // last one was learned.
    for (const auto& text : listTutorialText) {
        if (text) text->gameObject()->SetActive(false);
    }
    if (engine::Text* text = TextAt(tutorialTextIndex)) text->gameObject()->SetActive(true);
    for (const auto& button : buttons) {
        if (button) button->SetActive(true);
    }
    StartCoroutine(IEShowFog(timeToSlowest * 0.5f));
}

void TutorialManager::TutorialSlowStart(int tutorialTextIndex, const Buttons& buttons,
                                        float positionXRequire) {
    // The flag stays set until the move is learned, so repeated calls neither restart the
    // slow-down nor show the instruction again.
    if (isTimeScaleTrigger || PlayerX() < positionXRequire) return;
    Show(tutorialTextIndex, buttons);
    // The animator and the flag are set before the routine starts, because its loop tests the flag
    // and speeds up this animator from its first pass.
    m_slowedTextAnimator = AnimatorOf(tutorialTextIndex);
    isTimeScaleTrigger = true;
    StartCoroutine(IESlowDown(timeToSlowest));
}

void TutorialManager::SlowStartDoubleJump() {
    TutorialSlowStart(2, m_jumpOnly, 1);
}

void TutorialManager::StartFirstStep() {
    TutorialStart(0, moveButton, -10);
}

float TutorialManager::GAME_SPEED() const {
    return world().time().timeScale();
}

// Never goes below minimumTimeScale: with the default, asking for 0 gives 0.3, so this cannot
// pause the game.
void TutorialManager::SetGAME_SPEED(float speed) {
    world().time().SetTimeScale(std::max(speed, minimumTimeScale));
}

// About one physics step of real time however slow the game runs. Named at each use: a
// `WaitUntil` temporary in a `co_await` that does not suspend is destroyed twice by GCC 12.
engine::WaitUntil TutorialManager::StepWait() const {
    const engine::Time* time = &world().time();
    // The wait shrinks with the time scale: at 0.3 it is 0.3 of a physics step of game time, which
    // takes about one whole step of real time to pass.
    const double until = time->time() + engine::Time::FIXED_DELTA_TIME * time->timeScale();
    return engine::WaitUntil([time, until] { return time->timeScale() > 0 && time->time() >= until; });
}

engine::Routine TutorialManager::IESlowDown(float duration) {
    const float step = engine::Time::FIXED_DELTA_TIME;
    const float full = duration;
    engine::Time& time = world().time();
    while (duration > 0 && isTimeScaleTrigger) {
        time.SetTimeScale(
            std::max(minimumTimeScale, time.timeScale() - (1 - minimumTimeScale) / full * step));
        // The inverse of the time scale keeps the instruction's animation at its normal pace: at
        // scale 0.5 the animator runs at speed 2.
        if (engine::Animator* animator = m_slowedTextAnimator.Get()) animator->speed = 1 / time.timeScale();
        duration -= step;
        engine::WaitUntil wait = StepWait();
        co_await wait;
    }
    // The move was learned during the slow-down and normal speed is already back; going on would
    // slow the game again.
    if (!isTimeScaleTrigger) co_return;
    if (engine::Animator* animator = m_slowedTextAnimator.Get()) animator->speed = 1 / time.timeScale();
    time.SetTimeScale(minimumTimeScale);
    if (engine::Image* image = fog.Get()) image->color = defaultFogColor;
}

// Scales the saved alpha instead of setting it outright: a fog of alpha 0.8 at fraction 0.5 gets
// 0.4.
void TutorialManager::SetFogAlpha(float fraction) {
    if (engine::Image* image = fog.Get())
        image->color = defaultFogColor.WithAlpha(defaultFogColor.a * fraction);
}

// Starts from alpha 0, since the first pass has duration equal to full. A duration of 0 skips the
// loop, and with it the division, and shows the full fog at once.
engine::Routine TutorialManager::IEShowFog(float duration) {
    const float step = engine::Time::FIXED_DELTA_TIME;
    const float full = duration;
    while (duration > 0) {
        SetFogAlpha(1 - duration / full);
        duration -= step;
        engine::WaitUntil wait = StepWait();
        co_await wait;
    }
    // The last pass stops one step short of the full fraction, so the saved colour is written
    // outright.
    if (engine::Image* image = fog.Get()) image->color = defaultFogColor;
}

engine::Routine TutorialManager::IEFadeFog(float duration) {
    const float step = engine::Time::FIXED_DELTA_TIME;
    const float full = duration;
    while (duration > 0) {
        SetFogAlpha(duration / full);
        duration -= step;
        engine::WaitUntil wait = StepWait();
        co_await wait;
    }
}

// The button references, defaultFogColor and the distance counters are not registered, as Start
// fills them at run time.
TRICKSTEP_REGISTER_COMPONENT(TutorialManager) {
    type.Field("IsPersistence", &TutorialManager::IsPersistence)
        .Field("currentStep", &TutorialManager::currentStep)
        .Field("isTimeScaleTrigger", &TutorialManager::isTimeScaleTrigger)
        .Field("minimumTimeScale", &TutorialManager::minimumTimeScale)
        .Field("timeToSlowest", &TutorialManager::timeToSlowest)
        .Field("moveDistanceRequire", &TutorialManager::moveDistanceRequire)
        .Field("fog", &TutorialManager::fog)
        .Field("listTutorialText", &TutorialManager::listTutorialText)
        .Field("playerMovement", &TutorialManager::playerMovement);
}

}  // namespace game
