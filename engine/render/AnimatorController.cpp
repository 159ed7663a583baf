/*
 * Turns the JSON text of a controller into an AnimatorController and caches the result by path. A
 * load normalises the path, reads the file, swaps in the base controller's JSON when it extends
 * another, then parses parameters, clips, states and transitions. Names are resolved to list
 * indices while parsing, so whatever a name refers to has to be in its list already. Problems go
 * to the LoadContext with the key or index they occurred at, and reading mostly carries on without
 * the bad entry. A controller without a usable state comes out as null.
 */
#include "engine/render/AnimatorController.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/AssetPaths.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/NamedTable.h"
#include "engine/core/Services.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {
namespace {

// Brings the spellings of one path to a single cache key: "Player", "Player.json" and
// "Animations/Player" all become "Animations/Player". The result has no extension, so callers
// append ".json" when they need the file. Running it on its own result changes nothing.
std::string Normalise(std::string_view path) {
    std::string p(path);
    if (p.ends_with(".json")) p.resize(p.size() - 5);
    if (!p.starts_with("Animations/")) p = "Animations/" + p;
    return p;
}

// A missing key counts as success and leaves `out` alone, so the caller's initial value serves as
// the default. False means the key was there but its value did not read as a float.
bool ReadFloat(const nlohmann::json& object, const char* key, float& out, LoadContext& ctx) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    auto scope = ctx.Key(key);
    return FieldCodec<float>::Read(*it, out, ctx);
}

bool ReadSpriteKey(const nlohmann::json& value, AnimationKey& key, LoadContext& ctx) {
    return FieldCodec<Sprite>::Read(value, key.sprite, ctx);
}

// The three components go in x, y and z of the key's vec4, with w at 0. The key is written only
// once the whole vector has read.
bool ReadVectorKey(const nlohmann::json& value, AnimationKey& key, LoadContext& ctx) {
    glm::vec3 v;
    if (!FieldCodec<glm::vec3>::Read(value, v, ctx)) return false;
    key.value = glm::vec4(v, 0.0f);
    return true;
}

bool ReadNumberKey(const nlohmann::json& value, AnimationKey& key, LoadContext& ctx) {
    return FieldCodec<float>::Read(value, key.value.x, ctx);
}

bool ReadColorKey(const nlohmann::json& value, AnimationKey& key, LoadContext& ctx) {
    Color c;
    if (!FieldCodec<Color>::Read(value, c, ctx)) return false;
    key.value = {c.r, c.g, c.b, c.a};
    return true;
}

// Flags share the float storage of the other curves: true is kept as 1 in x, false as 0.
bool ReadFlagKey(const nlohmann::json& value, AnimationKey& key, LoadContext& ctx) {
    bool on = false;
    if (!FieldCodec<bool>::Read(value, on, ctx)) return false;
    key.value.x = on ? 1.0f : 0.0f;
    return true;
}

// What a curve's "property" names, and how its keys' values read.
struct CurveProperty {
    std::string_view name;
    AnimatedProperty property;
    // Returns false when the value does not read; the caller then leaves that key out of the
    // curve.
    bool (*readKey)(const nlohmann::json& value, AnimationKey& key, LoadContext& ctx);
};
// ReadCurve looks a property up here by name, so a new one needs a row with its reader. The three
// transform properties share one reader, and alpha and call both read a plain number.
constexpr CurveProperty CURVE_PROPERTIES[] = {
    {"sprite", AnimatedProperty::Sprite, ReadSpriteKey},
    {"localPosition", AnimatedProperty::LocalPosition, ReadVectorKey},
    {"localScale", AnimatedProperty::LocalScale, ReadVectorKey},
    {"localEulerAngles", AnimatedProperty::LocalEulerAngles, ReadVectorKey},
    {"alpha", AnimatedProperty::Alpha, ReadNumberKey},
    {"color", AnimatedProperty::Color, ReadColorKey},
    {"active", AnimatedProperty::Active, ReadFlagKey},
    {"call", AnimatedProperty::Call, ReadNumberKey},
};

// Checks a "Type.Method" name against the component registry at load time, so a misspelt call is
// reported with its place in the file. Callers drop the curve or event when this returns false.
bool HasRegisteredCall(const std::string& call, LoadContext& ctx) {
    if (ComponentRegistry::Get().HasMethod(call)) return true;
    auto key = ctx.Key("call");
    ctx.Error("no registered method \"" + call + "\"");
    return false;
}

// "frames" + "fps": a sprite flip-book on the animator's own object.
void ReadFrames(const nlohmann::json& json, const nlohmann::json& frames, bool lengthGiven,
                AnimationClip& clip, LoadContext& ctx) {
    float fps = 10;
    ReadFloat(json, "fps", fps, ctx);
    // The rate is a divisor below, so zero or a negative value falls back to 10.
    if (fps <= 0) fps = 10;
    auto scope = ctx.Key("frames");
    if (!frames.is_array()) {
        ctx.Error("expected a list of sprite names");
        return;
    }
    AnimationCurve curve;
    curve.property = AnimatedProperty::Sprite;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto index = ctx.Index(i);
        AnimationKey key;
        // The time comes from the frame's place in the list, not from the number of keys kept, so
        // a sprite that fails to read does not shift the later ones. At 10 fps, frames 0, 1 and 2
        // sit at 0, 0.1 and 0.2 s; without frame 1 the last stays at 0.2.
        key.time = static_cast<float>(i) / fps;
        if (FieldCodec<Sprite>::Read(frames[i], key.sprite, ctx)) curve.keys.push_back(key);
    }
    // Covers the full showing time of the last frame: four frames at 10 fps start at 0 to 0.3 s
    // and the clip lasts 0.4 s. An explicit "length" wins. An empty list gives 0 here, which
    // ParseClip then replaces with 1.
    if (!lengthGiven) clip.length = static_cast<float>(frames.size()) / fps;
    // No sprite found (each one already named in an error line): nothing to flip through.
    if (!curve.keys.empty()) clip.curves.push_back(std::move(curve));
}

// Reads the keys that are well formed and skips the rest, each with its own error. The curve can
// end up with no keys, which ReadCurve checks before adding it.
void ReadCurveKeys(const nlohmann::json& keys, const CurveProperty& property, AnimationCurve& curve,
                   LoadContext& ctx) {
    auto scope = ctx.Key("keys");
    for (std::size_t k = 0; k < keys.size(); ++k) {
        auto index = ctx.Index(k);
        const nlohmann::json& kj = keys[k];
        AnimationKey key;
        if (!kj.is_object() || !kj.contains("value")) {
            ctx.Error("expected {\"t\", \"value\"}");
            continue;
        }
        // A key without "t" keeps the time AnimationKey starts with.
        ReadFloat(kj, "t", key.time, ctx);
        auto valueScope = ctx.Key("value");
        if (property.readKey(kj["value"], key, ctx)) curve.keys.push_back(key);
    }
    // The file may list keys in any order; afterwards they run by time. The sort is stable, so
    // keys at the same time stay in file order.
    std::stable_sort(curve.keys.begin(), curve.keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
}

// Adds the curve to the clip only as the last step, so an early return or a JSON exception caught
// by ReadEach leaves nothing half read behind.
void ReadCurve(const nlohmann::json& c, AnimationClip& clip, LoadContext& ctx) {
    const CurveProperty* property = FindNamed(CURVE_PROPERTIES, c.value("property", std::string()));
    if (!property) {
        auto key = ctx.Key("property");
        // The names are written out by hand; keep them in step with CURVE_PROPERTIES.
        ctx.Error(
            "expected sprite, localPosition, localScale, localEulerAngles, alpha, color, active or call");
        return;
    }
    AnimationCurve curve;
    curve.path = c.value("path", std::string());
    curve.property = property->property;
    // Only call curves need a method name, and one that is not registered drops the whole curve
    // before its keys are read.
    if (curve.property == AnimatedProperty::Call) {
        curve.call = c.value("call", std::string());
        if (!HasRegisteredCall(curve.call, ctx)) return;
    }
    auto keys = c.find("keys");
    if (keys == c.end() || !keys->is_array() || keys->empty()) {
        ctx.Error("a curve needs \"keys\": [{\"t\", \"value\"}, ...]");
        return;
    }
    ReadCurveKeys(*keys, *property, curve, ctx);
    if (!curve.keys.empty()) clip.curves.push_back(std::move(curve));
}

void ReadEvent(const nlohmann::json& e, AnimationClip& clip, LoadContext& ctx) {
    if (!e.is_object() || !e.contains("call") || !e["call"].is_string()) {
        ctx.Error("an event needs \"call\": \"Type.Method\"");
        return;
    }
    AnimationEvent event;
    event.call = e["call"].get<std::string>();
    if (!HasRegisteredCall(event.call, ctx)) return;
    ReadFloat(e, "t", event.time, ctx);
    event.path = e.value("path", std::string());
    // The arguments are kept as raw JSON and are not checked here against what the method takes.
    if (e.contains("args")) event.args = e["args"];
    clip.events.push_back(std::move(event));
}

// Reads each entry of the list under `key` with `read`; anything but a list is ignored.
template <typename Read>
void ReadEach(const nlohmann::json& json, const char* key, LoadContext& ctx, Read&& read) {
    auto list = json.find(key);
    if (list == json.end()) return;
    auto scope = ctx.Key(key);
    // The readers passed in append to the clip or controller as their final action, and a new one
    // should too: an exception caught below then skips just this entry, with the ones before and
    // after it kept.
    for (std::size_t i = 0; list->is_array() && i < list->size(); ++i) {
        auto index = ctx.Index(i);
        // A field of the wrong type (a number where a name belongs) leaves the entry out.
        try {
            read((*list)[i]);
        } catch (const nlohmann::json::exception& e) {
            ctx.Error(JsonText::Message(e));
        }
    }
}

void ParseClip(const std::string& name, const nlohmann::json& json, AnimationClip& clip, LoadContext& ctx) {
    clip.name = name;
    if (!json.is_object()) {
        ctx.Error("expected a clip object");
        return;
    }
    // Noted before any reading, because ReadFrames works out a length from the frame count only
    // when the file gives none.
    const bool lengthGiven = json.contains("length");
    ReadFloat(json, "length", clip.length, ctx);
    if (auto it = json.find("loop"); it != json.end()) {
        auto scope = ctx.Key("loop");
        FieldCodec<bool>::Read(*it, clip.loop, ctx);
    }
    if (auto frames = json.find("frames"); frames != json.end())
        ReadFrames(json, *frames, lengthGiven, clip, ctx);
    ReadEach(json, "curves", ctx, [&](const nlohmann::json& c) { ReadCurve(c, clip, ctx); });
    ReadEach(json, "events", ctx, [&](const nlohmann::json& e) { ReadEvent(e, clip, ctx); });
    // Puts events in time order; those due at the same time keep their file order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Comes after the frames are read, since they may have set the length. Playback divides by the
    // length to get normalised time, so it has to be above 0.
    if (clip.length <= 0) {
        auto key = ctx.Key("length");
        ctx.Error("must be above 0; using 1");
        clip.length = 1;
    }
}

// The parameter a condition names under `key`, if it has that type; else -1 and an error.
int ConditionParameter(const nlohmann::json& c, const char* key, AnimatorParameterType type,
                       const AnimatorController& controller, LoadContext& ctx) {
    auto scope = ctx.Key(key);
    // `c` is const, and indexing a const JSON object with a missing key is undefined, so callers
    // must have found `key` in it first. ParseCondition does so before it picks a reader.
    const int index = c[key].is_string() ? controller.FindParameter(c[key].get<std::string>()) : -1;
    // The index test has to come first, as -1 must not reach the parameter list. The type test
    // stops, say, a "trigger" condition from naming a float parameter.
    if (index < 0 || controller.parameters[static_cast<std::size_t>(index)].type != type) {
        ctx.Error("no parameter of that name and kind");
        return -1;
    }
    return index;
}

void ReadTriggerCondition(const nlohmann::json& c, const AnimatorController& controller,
                          AnimatorCondition& cond, LoadContext& ctx) {
    cond.kind = AnimatorCondition::Kind::Trigger;
    cond.parameter = ConditionParameter(c, "trigger", AnimatorParameterType::Trigger, controller, ctx);
}

void ReadBoolCondition(const nlohmann::json& c, const AnimatorController& controller, AnimatorCondition& cond,
                       LoadContext& ctx) {
    cond.kind = AnimatorCondition::Kind::BoolIs;
    cond.parameter = ConditionParameter(c, "bool", AnimatorParameterType::Bool, controller, ctx);
    // Without "value" the condition waits for true, so {"bool": "grounded"} holds while grounded
    // is set.
    cond.flag = c.value("value", true);
}

void ReadFloatCondition(const nlohmann::json& c, const AnimatorController& controller,
                        AnimatorCondition& cond, LoadContext& ctx) {
    cond.parameter = ConditionParameter(c, "float", AnimatorParameterType::Float, controller, ctx);
    // A threshold that is not a number reads as 0.
    auto threshold = [&](const char* key) { return c[key].is_number() ? c[key].get<float>() : 0.0f; };
    // "greater" is looked for first, so a condition holding both keys uses that one and ignores
    // "less". A range takes two conditions on the same parameter.
    if (c.contains("greater")) {
        cond.kind = AnimatorCondition::Kind::Greater;
        cond.threshold = threshold("greater");
    } else if (c.contains("less")) {
        cond.kind = AnimatorCondition::Kind::Less;
        cond.threshold = threshold("less");
    } else {
        ctx.Error("a float condition needs \"greater\" or \"less\"");
        // Marks the condition as bad even though its parameter was found, so that ParseCondition
        // does not add it.
        cond.parameter = -1;
    }
}

// A condition is known by the key naming its parameter.
struct ConditionKind {
    const char* key;
    void (*read)(const nlohmann::json& c, const AnimatorController& controller, AnimatorCondition& cond,
                 LoadContext& ctx);
};
// Searched in this order, and the first key present decides: an object with both "trigger" and
// "bool" is read as a trigger condition.
constexpr ConditionKind CONDITION_KINDS[] = {
    {"trigger", ReadTriggerCondition},
    {"bool", ReadBoolCondition},
    {"float", ReadFloatCondition},
};

void ParseCondition(const nlohmann::json& c, const AnimatorController& controller, AnimatorTransition& t,
                    LoadContext& ctx) {
    for (const ConditionKind& kind : CONDITION_KINDS) {
        if (!c.contains(kind.key)) continue;
        AnimatorCondition cond;
        kind.read(c, controller, cond, ctx);
        // A bad condition is not added, which leaves the transition with fewer conditions than the
        // file lists. ReadTransition compares the two counts to notice it.
        if (cond.parameter >= 0) t.conditions.push_back(cond);
        return;
    }
    ctx.Error("expected {\"trigger\"}, {\"bool\", \"value\"} or {\"float\", \"greater\"|\"less\"}");
}

// Appends one parameter; its place in the list is the index that conditions and states keep. An
// unknown type leaves the parameter out, and a transition with a condition on it is then dropped
// as well.
void ReadParameter(const nlohmann::json& p, AnimatorController& controller, LoadContext& ctx) {
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
        ctx.Error("a parameter needs a \"name\"");
        return;
    }
    AnimatorParameter param;
    param.name = p["name"].get<std::string>();
    // A parameter without a "type" is a trigger. "default" is read for bools and floats only, so a
    // trigger keeps its initial value.
    const std::string type = p.value("type", std::string("trigger"));
    if (type == "trigger") {
        param.type = AnimatorParameterType::Trigger;
    } else if (type == "bool") {
        param.type = AnimatorParameterType::Bool;
        param.defaultValue = p.value("default", false) ? 1.0f : 0.0f;
    } else if (type == "float") {
        param.type = AnimatorParameterType::Float;
        param.defaultValue = p.value("default", 0.0f);
    } else {
        auto key = ctx.Key("type");
        ctx.Error("expected trigger, bool or float");
        return;
    }
    controller.parameters.push_back(std::move(param));
}

void ReadClips(const nlohmann::json& json, AnimatorController& controller, LoadContext& ctx) {
    auto clips = json.find("clips");
    if (clips == json.end()) return;
    auto scope = ctx.Key("clips");
    if (!clips->is_object()) {
        ctx.Error("expected {\"<clip name>\": {...}}");
        return;
    }
    for (const auto& [name, clipJson] : clips->items()) {
        auto key = ctx.Key(name);
        AnimationClip clip;
        ParseClip(name, clipJson, clip, ctx);
        // Added even when parsing reported errors, so states naming the clip still find it.
        // Something that is not an object gives a clip with just its name and the default
        // settings.
        controller.clips.push_back(std::move(clip));
    }
}

int FindClip(const AnimatorController& controller, std::string_view name) {
    for (std::size_t i = 0; i < controller.clips.size(); ++i) {
        if (controller.clips[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// A state with a bad clip or speed parameter is still added, so transitions to and from it stay
// valid. Only a state without a proper name is left out.
void ReadState(const nlohmann::json& s, AnimatorController& controller, LoadContext& ctx) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
        ctx.Error("a state needs a \"name\"");
        return;
    }
    AnimatorState state;
    state.name = s["name"].get<std::string>();
    if (s.contains("clip")) {
        // The stored value is an index into the controller's clips, so that list must not be
        // reordered or shortened afterwards.
        state.clip = s["clip"].is_string() ? FindClip(controller, s["clip"].get<std::string>()) : -1;
        if (state.clip < 0) {
            auto key = ctx.Key("clip");
            ctx.Error("no clip of that name; the state shows nothing");
        }
    }
    ReadFloat(s, "speed", state.speed, ctx);
    if (s.contains("speedParameter")) {
        auto key = ctx.Key("speedParameter");
        const std::string p = s["speedParameter"].is_string() ? s["speedParameter"].get<std::string>() : "";
        state.speedParameter = controller.FindParameter(p);
        // The lookup gives -1 for an unknown name, so this is tested before the index is used. A
        // parameter of another type is turned down too and the state is left without a speed
        // parameter.
        if (state.speedParameter < 0 ||
            controller.parameters[static_cast<std::size_t>(state.speedParameter)].type !=
                AnimatorParameterType::Float) {
            ctx.Error("expected the name of a float parameter");
            state.speedParameter = -1;
        }
    }
    controller.states.push_back(std::move(state));
}

void ReadDefaultState(const nlohmann::json& json, AnimatorController& controller, LoadContext& ctx) {
    auto it = json.find("defaultState");
    if (it == json.end()) return;
    auto scope = ctx.Key("defaultState");
    // The index counts the states that were kept, not the entries in the file: if the first of
    // three entries was dropped, the third is state 1.
    const int s = it->is_string() ? controller.FindState(it->get<std::string>()) : -1;
    if (s < 0) {
        ctx.Error("no state of that name; starting in the first state");
        return;
    }
    controller.defaultState = s;
}

void ReadTransition(const nlohmann::json& t, AnimatorController& controller, LoadContext& ctx) {
    if (!t.is_object()) {
        ctx.Error("expected a transition object");
        return;
    }
    AnimatorTransition transition;
    // A transition without "from" can start in any state.
    const std::string from = t.value("from", std::string("Any"));
    const std::string to = t.value("to", std::string());
    transition.from = from == "Any" ? -1 : controller.FindState(from);
    transition.to = controller.FindState(to);
    // -1 in `from` stands both for "Any" and for a state that was not found, so the name has to be
    // compared again to tell the two apart. "to" has no such special value and must be found.
    if ((from != "Any" && transition.from < 0) || transition.to < 0) {
        ctx.Error("\"from\" and \"to\" must name states (or \"from\": \"Any\")");
        return;
    }
    if (t.contains("exitTime")) {
        transition.hasExitTime = true;
        ReadFloat(t, "exitTime", transition.exitTime, ctx);
    }
    transition.canTransitionToSelf = t.value("canTransitionToSelf", false);
    if (auto conds = t.find("conditions"); conds != t.end() && conds->is_array()) {
        auto scope = ctx.Key("conditions");
        for (std::size_t c = 0; c < conds->size(); ++c) {
            auto index = ctx.Index(c);
            if (!(*conds)[c].is_object()) {
                ctx.Error("expected a condition object");
                // Stopping here leaves the condition count short, so the check after the loop
                // drops the transition.
                break;
            }
            ParseCondition((*conds)[c], controller, transition, ctx);
        }
        // A bad condition drops the transition: taking it without that condition would be wrong.
        if (transition.conditions.size() != conds->size()) return;
    }
    // A transition with neither would have nothing to wait for. With only an exitTime it is
    // accepted, conditions or not.
    if (transition.conditions.empty() && !transition.hasExitTime) {
        ctx.Error("a transition needs conditions or an exitTime");
        return;
    }
    // Transitions stay in file order, which is the order the Animator tries them in.
    controller.transitions.push_back(std::move(transition));
}

// Every sprite a clip names, renamed with `suffix`.
void SuffixSprites(nlohmann::json& clips, const std::string& suffix) {
    if (!clips.is_object()) return;
    for (auto& [name, clip] : clips.items()) {
        if (!clip.is_object()) continue;
        if (auto frames = clip.find("frames"); frames != clip.end() && frames->is_array()) {
            for (auto& frame : *frames) {
                if (frame.is_string()) frame = frame.get<std::string>() + suffix;
            }
        }
        if (auto curves = clip.find("curves"); curves != clip.end() && curves->is_array()) {
            for (auto& curve : *curves) {
                if (!curve.is_object() || curve.value("property", std::string()) != "sprite") continue;
                if (auto keys = curve.find("keys"); keys != curve.end() && keys->is_array()) {
                    for (auto& key : *keys) {
                        if (key.is_object() && key.contains("value") && key["value"].is_string()) {
                            key["value"] = key["value"].get<std::string>() + suffix;
                        }
                    }
                }
            }
        }
    }
}

// { "extends": "Animations/Player", "spriteSuffix": "_Red" }: the other controller with every
// sprite name suffixed, so a character recoloured in the atlas shares its state machine.
std::optional<nlohmann::json> Derive(const nlohmann::json& json, const std::string& file,
                                     const AssetPaths& assets) {
    LoadContext ctx(file);
    const nlohmann::json& base = json["extends"];
    // Both sides are in normalised form, so a controller naming itself is caught however it spells
    // the path.
    if (!base.is_string() || Normalise(base.get<std::string>()) + ".json" == file) {
        auto key = ctx.Key("extends");
        ctx.Error("expected the path of another controller");
        return std::nullopt;
    }
    // Read from the file and not taken from the controller cache, because the suffix has to go
    // into the JSON text before sprites are resolved.
    auto derived = assets.ReadJson(Normalise(base.get<std::string>()) + ".json");
    if (!derived) {
        auto key = ctx.Key("extends");
        ctx.Error("cannot read the controller it extends");
        return std::nullopt;
    }
    // Limits extending to one level, which also rules out two controllers extending each other.
    if (derived->is_object() && derived->contains("extends")) {
        auto key = ctx.Key("extends");
        ctx.Error("extends a controller that itself extends another");
        return std::nullopt;
    }
    if (auto suffix = json.find("spriteSuffix");
        suffix != json.end() && suffix->is_string() && derived->is_object() && derived->contains("clips")) {
        SuffixSprites((*derived)["clips"], suffix->get<std::string>());
    }
    return derived;
}

}  // namespace

// Compares names one by one and gives the first match or -1. Of two parameters with the same name,
// the later one cannot be reached by name.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// As with parameters, the first state of a name wins and -1 means there is none.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Returns null only for a missing or empty "states" list or when no entry in it could be read.
// Other errors are reported and still give a controller, without the parts that failed.
AnimatorControllerRef AnimatorController::Parse(const nlohmann::json& json, const std::string& file,
                                                Services* services) {
    LoadContext ctx(file, services);
    if (!json.is_object() || !json.contains("states") || !json["states"].is_array() ||
        json["states"].empty()) {
        ctx.Error("expected a controller with a non-empty \"states\" list");
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->file = file;
    // In this order: states name clips and parameters, transitions name states.
    ReadEach(json, "parameters", ctx, [&](const nlohmann::json& p) { ReadParameter(p, *controller, ctx); });
    ReadClips(json, *controller, ctx);
    ReadEach(json, "states", ctx, [&](const nlohmann::json& s) { ReadState(s, *controller, ctx); });
    // The list in the file was not empty, but its entries may all have been dropped. Stopping here
    // means a returned controller has at least one state.
    if (controller->states.empty()) return nullptr;
    ReadDefaultState(json, *controller, ctx);
    ReadEach(json, "transitions", ctx, [&](const nlohmann::json& t) { ReadTransition(t, *controller, ctx); });
    return controller;
}

// Callers asking for the same controller get the same shared object, whichever spelling of the
// path they use.
AnimatorControllerRef AnimatorControllers::Load(std::string_view path) {
    const std::string key = Normalise(path);
    if (auto it = m_controllers.find(key); it != m_controllers.end()) return it->second;
    AnimatorControllerRef controller;
    const AssetPaths& assets = m_services.assets();
    if (auto json = assets.ReadJson(key + ".json")) {
        // The extending controller's own file name is still the one passed on, so errors in the
        // inherited JSON are reported under it. If deriving failed, `json` is empty and the
        // controller stays null.
        if (json->is_object() && json->contains("extends")) json = Derive(*json, key + ".json", assets);
        if (json) controller = AnimatorController::Parse(*json, key + ".json", &m_services);
    }
    // Failures are stored as well: a null entry makes later loads of that path return null without
    // reading the file or repeating its errors.
    m_controllers.emplace(key, controller);
    return controller;
}

bool FieldCodec<AnimatorControllerRef>::Read(const nlohmann::json& value, AnimatorControllerRef& out,
                                             LoadContext& ctx) {
    // Cleared first, so a failed read leaves no earlier controller in the field. JSON null is a
    // valid way to say there is none.
    out.reset();
    if (value.is_null()) return true;
    if (!value.is_string()) {
        ctx.Error("expected a controller path such as \"Animations/Player\"");
        return false;
    }
    // Loading goes through the AnimatorControllers service, so a context made without services can
    // accept only null here.
    if (!ctx.services()) {
        ctx.Error("controllers cannot be named here");
        return false;
    }
    out = ctx.services()->Get<AnimatorControllers>().Load(value.get<std::string>());
    if (!out) {
        ctx.Error("cannot load the controller \"" + value.get<std::string>() + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
