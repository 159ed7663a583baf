/*
 * Drives the simulated consent SDK from a script and reads its state back. The step is split in
 * two: a check that tries the settings on a scratch object, and a start that repeats them on the
 * live ones. The stored answer and the settings come from the services, while the status, the
 * privacy requirement and the form on screen come from the world's ConsentRuntime, which may be
 * absent. The callbacks fetch the world from the runner at each call, so they follow it to a new
 * world after a restart.
 */
#include "app/ConsentScriptSteps.h"

#include <string>

#include "app/ScriptSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/sdk/consent/ConsentRuntime.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"

namespace app {

using nlohmann::json;
namespace consent = engine::consent;

namespace {

std::string CheckStep(const json& step) {
    const json& settings = step["consent"];
    if (!settings.is_object() || settings.empty())
        return "expected an object of consent settings such as {\"region\": \"eea\"}";
    // Whether a setting applies does not depend on the settings it changes.
    consent::ConsentSettings trial;
    for (const auto& [key, value] : settings.items()) {
        // "forget" is an action and not a setting, so it is checked here and kept away from the
        // simulation's Apply.
        if (key == "forget") {
            if (!value.is_boolean()) return "'forget' must be true or false";
            continue;
        }
        if (std::string error = consent::ConsentSimulation::Apply(key, value, trial); !error.empty())
            return "'" + key + "': " + error;
    }
    return {};
}

// Keys are visited in the sorted order of a JSON object, not as written in the script: "forget"
// comes before "latency", "region" and "request", so the reset runs before those settings change.
void StartStep(engine::World& world, const json& step) {
    for (const auto& [key, value] : step["consent"].items()) {
        if (key == "forget") {
            // "forget": false is valid and does nothing.
            if (value.get<bool>()) consent::ConsentInformation::Reset(world);
        } else {
            // Works on the live settings by reference; the returned error is ignored because
            // CheckStep has to accept the same pairs first.
            consent::ConsentSimulation::Apply(key, value,
                                              world.services().Get<consent::ConsentSimulation>().settings());
        }
    }
}

std::string CheckChoice(const json& value) {
    // A value that is not a string compares unequal to all three names and is refused, which the
    // string conversion in EvaluateChoice relies on.
    if (value == "accepted" || value == "declined" || value == "none") return {};
    return "expected accepted, declined or none";
}

std::string EvaluateChoice(engine::World& world, const json& value) {
    const std::string_view stored =
        consent::ConsentStore::ChoiceName(world.services().Get<consent::ConsentStore>().Read());
    // An empty result means the condition holds; other text is the reason it does not.
    if (value == stored) return {};
    return "stored consent is " + std::string(stored) + ", expected " + value.get<std::string>();
}

std::string_view StatusName(consent::ConsentStatus status) {
    switch (status) {
        case consent::ConsentStatus::NotRequired:
            return "not_required";
        case consent::ConsentStatus::Required:
            return "required";
        case consent::ConsentStatus::Obtained:
            return "obtained";
        // Leaves the switch instead of returning, so a value outside the listed ones also reads as
        // "unknown".
        case consent::ConsentStatus::Unknown:
            break;
    }
    return "unknown";
}

std::string_view PrivacyName(consent::PrivacyOptionsRequirementStatus status) {
    switch (status) {
        case consent::PrivacyOptionsRequirementStatus::NotRequired:
            return "not_required";
        case consent::PrivacyOptionsRequirementStatus::Required:
            return "required";
        case consent::PrivacyOptionsRequirementStatus::Unknown:
            break;
    }
    return "unknown";
}

json ConsentState(engine::World& world) {
    const consent::ConsentSettings& settings = world.services().Get<consent::ConsentSimulation>().settings();
    json state = {
        {"region", consent::ConsentSimulation::RegionName(settings.region)},
        {"latency", settings.latency},
        {"request", settings.requestFails ? "fail" : "ok"},
        {"stored", consent::ConsentStore::ChoiceName(world.services().Get<consent::ConsentStore>().Read())}};
    const consent::ConsentRuntime* runtime = world.FindSubsystem<consent::ConsentRuntime>();
    // Without a runtime both statuses read "unknown", the same as when the runtime itself does not
    // know yet.
    state["status"] = StatusName(runtime ? runtime->consentStatus : consent::ConsentStatus::Unknown);
    state["privacyOptions"] =
        PrivacyName(runtime ? runtime->privacyStatus : consent::PrivacyOptionsRequirementStatus::Unknown);
    const consent::ConsentFormOverlay* form = runtime ? runtime->form() : nullptr;
    // Null stands for no form on screen, so the key is present either way.
    state["showing"] = form && form->root() ? json(form->root()->Path()) : json(nullptr);
    return state;
}

}  // namespace

void AddConsentScriptSteps(ScriptRunner& runner) {
    runner.AddStep("consent",
                   {CheckStep, [&runner](const json& step) { StartStep(runner.world(), step); }, nullptr});
    runner.AddCondition("consent", {CheckChoice, [&runner](const json& value) {
                                        return EvaluateChoice(runner.world(), value);
                                    }});
    runner.AddDumpSection("consent", [&runner] { return ConsentState(runner.world()); });
}

}  // namespace app
