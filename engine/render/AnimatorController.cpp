#include "engine/render/AnimatorController.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/core/AssetPaths.h"

namespace engine {
namespace {

struct Cache {
    std::uint64_t generation = 0;
    std::map<std::string, AnimatorControllerRef, std::less<>> controllers;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::string Normalise(std::string_view path) {
    std::string p(path);
    if (p.ends_with(".json")) p.resize(p.size() - 5);
    if (!p.starts_with("Animations/")) p = "Animations/" + p;
    return p;
}

bool ReadFloat(const nlohmann::json& object, const char* key, float& out, LoadContext& ctx) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    auto scope = ctx.Key(key);
    return FieldCodec<float>::Read(*it, out, ctx);
}

bool ReadKeyValue(const nlohmann::json& value, AnimatedProperty property, AnimationKey& key,
                  LoadContext& ctx) {
    switch (property) {
        case AnimatedProperty::Sprite:
            return FieldCodec<Sprite>::Read(value, key.sprite, ctx);
        case AnimatedProperty::LocalPosition:
        case AnimatedProperty::LocalScale:
        case AnimatedProperty::LocalEulerAngles: {
            glm::vec3 v;
            if (!FieldCodec<glm::vec3>::Read(value, v, ctx)) return false;
            key.value = glm::vec4(v, 0.0f);
            return true;
        }
        case AnimatedProperty::Alpha:
        case AnimatedProperty::Call:
            return FieldCodec<float>::Read(value, key.value.x, ctx);
        case AnimatedProperty::Color: {
            Color c;
            if (!FieldCodec<Color>::Read(value, c, ctx)) return false;
            key.value = {c.r, c.g, c.b, c.a};
            return true;
        }
        case AnimatedProperty::Active: {
            bool on = false;
            if (!FieldCodec<bool>::Read(value, on, ctx)) return false;
            key.value.x = on ? 1.0f : 0.0f;
            return true;
        }
    }
    return false;
}

bool PropertyFromName(std::string_view name, AnimatedProperty& out) {
    static const std::pair<std::string_view, AnimatedProperty> NAMES[] = {
        {"sprite", AnimatedProperty::Sprite},
        {"localPosition", AnimatedProperty::LocalPosition},
        {"localScale", AnimatedProperty::LocalScale},
        {"localEulerAngles", AnimatedProperty::LocalEulerAngles},
        {"alpha", AnimatedProperty::Alpha},
        {"color", AnimatedProperty::Color},
        {"active", AnimatedProperty::Active},
        {"call", AnimatedProperty::Call}};
    for (const auto& [n, p] : NAMES) {
        if (n == name) {
            out = p;
            return true;
        }
    }
    return false;
}

void ParseClip(const std::string& name, const nlohmann::json& json, AnimationClip& clip, LoadContext& ctx) {
    clip.name = name;
    if (!json.is_object()) {
        ctx.Error("expected a clip object");
        return;
    }
    bool lengthGiven = json.contains("length");
    ReadFloat(json, "length", clip.length, ctx);
    if (auto it = json.find("loop"); it != json.end()) {
        auto scope = ctx.Key("loop");
        FieldCodec<bool>::Read(*it, clip.loop, ctx);
    }
    // "frames" + "fps": a sprite flip-book on the animator's own object.
    if (auto frames = json.find("frames"); frames != json.end()) {
        auto scope = ctx.Key("frames");
        float fps = 10;
        ReadFloat(json, "fps", fps, ctx);
        if (fps <= 0) fps = 10;
        if (!frames->is_array()) {
            ctx.Error("expected a list of sprite names");
        } else {
            AnimationCurve curve;
            curve.property = AnimatedProperty::Sprite;
            for (std::size_t i = 0; i < frames->size(); ++i) {
                auto index = ctx.Index(i);
                AnimationKey key;
                key.time = static_cast<float>(i) / fps;
                if (FieldCodec<Sprite>::Read((*frames)[i], key.sprite, ctx)) curve.keys.push_back(key);
            }
            if (!lengthGiven) clip.length = static_cast<float>(frames->size()) / fps;
            clip.curves.push_back(std::move(curve));
        }
    }
    if (auto curves = json.find("curves"); curves != json.end()) {
        auto scope = ctx.Key("curves");
        for (std::size_t i = 0; curves->is_array() && i < curves->size(); ++i) {
            auto index = ctx.Index(i);
            const nlohmann::json& c = (*curves)[i];
            AnimationCurve curve;
            curve.path = c.value("path", std::string());
            if (!PropertyFromName(c.value("property", std::string()), curve.property)) {
                auto key = ctx.Key("property");
                ctx.Error(
                    "expected sprite, localPosition, localScale, localEulerAngles, alpha, color, active or "
                    "call");
                continue;
            }
            if (curve.property == AnimatedProperty::Call) {
                curve.call = c.value("call", std::string());
                if (!ComponentRegistry::Get().HasMethod(curve.call)) {
                    auto key = ctx.Key("call");
                    ctx.Error("no registered method \"" + curve.call + "\"");
                    continue;
                }
            }
            auto keys = c.find("keys");
            if (keys == c.end() || !keys->is_array() || keys->empty()) {
                ctx.Error("a curve needs \"keys\": [{\"t\", \"value\"}, ...]");
                continue;
            }
            auto keysScope = ctx.Key("keys");
            for (std::size_t k = 0; k < keys->size(); ++k) {
                auto keyIndex = ctx.Index(k);
                const nlohmann::json& kj = (*keys)[k];
                AnimationKey key;
                if (!kj.is_object() || !kj.contains("value")) {
                    ctx.Error("expected {\"t\", \"value\"}");
                    continue;
                }
                ReadFloat(kj, "t", key.time, ctx);
                auto valueScope = ctx.Key("value");
                if (ReadKeyValue(kj["value"], curve.property, key, ctx)) curve.keys.push_back(key);
            }
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
            if (!curve.keys.empty()) clip.curves.push_back(std::move(curve));
        }
    }
    if (auto events = json.find("events"); events != json.end()) {
        auto scope = ctx.Key("events");
        for (std::size_t i = 0; events->is_array() && i < events->size(); ++i) {
            auto index = ctx.Index(i);
            const nlohmann::json& e = (*events)[i];
            AnimationEvent event;
            if (!e.is_object() || !e.contains("call") || !e["call"].is_string()) {
                ctx.Error("an event needs \"call\": \"Type.Method\"");
                continue;
            }
            event.call = e["call"].get<std::string>();
            if (!ComponentRegistry::Get().HasMethod(event.call)) {
                auto key = ctx.Key("call");
                ctx.Error("no registered method \"" + event.call + "\"");
                continue;
            }
            ReadFloat(e, "t", event.time, ctx);
            event.path = e.value("path", std::string());
            if (e.contains("args")) event.args = e["args"];
            clip.events.push_back(std::move(event));
        }
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    if (clip.length <= 0) {
        auto key = ctx.Key("length");
        ctx.Error("must be above 0; using 1");
        clip.length = 1;
    }
}

void ParseCondition(const nlohmann::json& c, const AnimatorController& controller, AnimatorTransition& t,
                    LoadContext& ctx) {
    auto parameter = [&](const char* key, AnimatorParameterType type) {
        auto scope = ctx.Key(key);
        const int index = c[key].is_string() ? controller.FindParameter(c[key].get<std::string>()) : -1;
        if (index < 0 || controller.parameters[static_cast<std::size_t>(index)].type != type) {
            ctx.Error("no parameter of that name and kind");
            return -1;
        }
        return index;
    };
    AnimatorCondition cond;
    if (c.contains("trigger")) {
        cond.kind = AnimatorCondition::Kind::Trigger;
        cond.parameter = parameter("trigger", AnimatorParameterType::Trigger);
    } else if (c.contains("bool")) {
        cond.kind = AnimatorCondition::Kind::BoolIs;
        cond.parameter = parameter("bool", AnimatorParameterType::Bool);
        cond.flag = c.value("value", true);
    } else if (c.contains("float")) {
        cond.parameter = parameter("float", AnimatorParameterType::Float);
        if (c.contains("greater")) {
            cond.kind = AnimatorCondition::Kind::Greater;
            cond.threshold = c["greater"].is_number() ? c["greater"].get<float>() : 0.0f;
        } else if (c.contains("less")) {
            cond.kind = AnimatorCondition::Kind::Less;
            cond.threshold = c["less"].is_number() ? c["less"].get<float>() : 0.0f;
        } else {
            ctx.Error("a float condition needs \"greater\" or \"less\"");
            cond.parameter = -1;
        }
    } else {
        ctx.Error("expected {\"trigger\"}, {\"bool\", \"value\"} or {\"float\", \"greater\"|\"less\"}");
    }
    if (cond.parameter >= 0) t.conditions.push_back(cond);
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
std::optional<nlohmann::json> Derive(const nlohmann::json& json, const std::string& file) {
    LoadContext ctx(file);
    const nlohmann::json& base = json["extends"];
    if (!base.is_string() || Normalise(base.get<std::string>()) + ".json" == file) {
        auto key = ctx.Key("extends");
        ctx.Error("expected the path of another controller");
        return std::nullopt;
    }
    auto derived = AssetPaths::ReadJson(Normalise(base.get<std::string>()) + ".json");
    if (!derived) {
        auto key = ctx.Key("extends");
        ctx.Error("cannot read the controller it extends");
        return std::nullopt;
    }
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

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

AnimatorControllerRef AnimatorController::Parse(const nlohmann::json& json, const std::string& file) {
    LoadContext ctx(file);
    if (!json.is_object() || !json.contains("states") || !json["states"].is_array() ||
        json["states"].empty()) {
        ctx.Error("expected a controller with a non-empty \"states\" list");
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->file = file;

    if (auto params = json.find("parameters"); params != json.end() && params->is_array()) {
        auto scope = ctx.Key("parameters");
        for (std::size_t i = 0; i < params->size(); ++i) {
            auto index = ctx.Index(i);
            const nlohmann::json& p = (*params)[i];
            AnimatorParameter param;
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
                ctx.Error("a parameter needs a \"name\"");
                continue;
            }
            param.name = p["name"].get<std::string>();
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
                continue;
            }
            controller->parameters.push_back(std::move(param));
        }
    }

    if (auto clips = json.find("clips"); clips != json.end()) {
        auto scope = ctx.Key("clips");
        if (!clips->is_object()) {
            ctx.Error("expected {\"<clip name>\": {...}}");
        } else {
            for (const auto& [name, clipJson] : clips->items()) {
                auto key = ctx.Key(name);
                AnimationClip clip;
                ParseClip(name, clipJson, clip, ctx);
                controller->clips.push_back(std::move(clip));
            }
        }
    }
    auto findClip = [&](std::string_view name) {
        for (std::size_t i = 0; i < controller->clips.size(); ++i) {
            if (controller->clips[i].name == name) return static_cast<int>(i);
        }
        return -1;
    };

    {
        auto scope = ctx.Key("states");
        const nlohmann::json& states = json["states"];
        for (std::size_t i = 0; i < states.size(); ++i) {
            auto index = ctx.Index(i);
            const nlohmann::json& s = states[i];
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                ctx.Error("a state needs a \"name\"");
                continue;
            }
            AnimatorState state;
            state.name = s["name"].get<std::string>();
            if (s.contains("clip")) {
                state.clip = s["clip"].is_string() ? findClip(s["clip"].get<std::string>()) : -1;
                if (state.clip < 0) {
                    auto key = ctx.Key("clip");
                    ctx.Error("no clip of that name; the state shows nothing");
                }
            }
            ReadFloat(s, "speed", state.speed, ctx);
            if (s.contains("speedParameter")) {
                auto key = ctx.Key("speedParameter");
                const std::string p =
                    s["speedParameter"].is_string() ? s["speedParameter"].get<std::string>() : "";
                state.speedParameter = controller->FindParameter(p);
                if (state.speedParameter < 0 ||
                    controller->parameters[static_cast<std::size_t>(state.speedParameter)].type !=
                        AnimatorParameterType::Float) {
                    ctx.Error("expected the name of a float parameter");
                    state.speedParameter = -1;
                }
            }
            controller->states.push_back(std::move(state));
        }
    }
    if (controller->states.empty()) return nullptr;

    if (auto it = json.find("defaultState"); it != json.end()) {
        auto scope = ctx.Key("defaultState");
        const int s = it->is_string() ? controller->FindState(it->get<std::string>()) : -1;
        if (s < 0) {
            ctx.Error("no state of that name; starting in the first state");
        } else {
            controller->defaultState = s;
        }
    }

    if (auto transitions = json.find("transitions"); transitions != json.end() && transitions->is_array()) {
        auto scope = ctx.Key("transitions");
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            auto index = ctx.Index(i);
            const nlohmann::json& t = (*transitions)[i];
            if (!t.is_object()) {
                ctx.Error("expected a transition object");
                continue;
            }
            AnimatorTransition transition;
            const std::string from = t.value("from", std::string("Any"));
            const std::string to = t.value("to", std::string());
            transition.from = from == "Any" ? -1 : controller->FindState(from);
            transition.to = controller->FindState(to);
            if ((from != "Any" && transition.from < 0) || transition.to < 0) {
                ctx.Error("\"from\" and \"to\" must name states (or \"from\": \"Any\")");
                continue;
            }
            if (t.contains("exitTime")) {
                transition.hasExitTime = true;
                ReadFloat(t, "exitTime", transition.exitTime, ctx);
            }
            transition.canTransitionToSelf = t.value("canTransitionToSelf", false);
            if (auto conds = t.find("conditions"); conds != t.end() && conds->is_array()) {
                auto condScope = ctx.Key("conditions");
                for (std::size_t c = 0; c < conds->size(); ++c) {
                    auto condIndex = ctx.Index(c);
                    if (!(*conds)[c].is_object()) {
                        ctx.Error("expected a condition object");
                        break;
                    }
                    ParseCondition((*conds)[c], *controller, transition, ctx);
                }
                // A bad condition drops the transition: taking it without that condition would be wrong.
                if (transition.conditions.size() != conds->size()) continue;
            }
            if (transition.conditions.empty() && !transition.hasExitTime) {
                ctx.Error("a transition needs conditions or an exitTime");
                continue;
            }
            controller->transitions.push_back(std::move(transition));
        }
    }
    return controller;
}

AnimatorControllerRef AnimatorController::Load(std::string_view path) {
    Cache& cache = TheCache();
    if (cache.generation != AssetPaths::generation()) {
        cache.controllers.clear();
        cache.generation = AssetPaths::generation();
    }
    const std::string key = Normalise(path);
    if (auto it = cache.controllers.find(key); it != cache.controllers.end()) return it->second;
    AnimatorControllerRef controller;
    // Sprite names in clips must resolve, so the atlas is baked first.
    SpriteAtlas::Get().EnsureLoaded();
    if (auto json = AssetPaths::ReadJson(key + ".json")) {
        if (json->is_object() && json->contains("extends")) json = Derive(*json, key + ".json");
        if (json) controller = Parse(*json, key + ".json");
    }
    cache.controllers.emplace(key, controller);
    return controller;
}

void AnimatorController::ClearCache() {
    TheCache().controllers.clear();
}

bool FieldCodec<AnimatorControllerRef>::Read(const nlohmann::json& value, AnimatorControllerRef& out,
                                             LoadContext& ctx) {
    out.reset();
    if (value.is_null()) return true;
    if (!value.is_string()) {
        ctx.Error("expected a controller path such as \"Animations/Player\"");
        return false;
    }
    out = AnimatorController::Load(value.get<std::string>());
    if (!out) {
        ctx.Error("cannot load the controller \"" + value.get<std::string>() + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
