/*
 * Loads lists of calls from JSON and runs them against their target objects. Reading happens in
 * two stages: Read fills the entries and checks method names, while a deferred callback binds each
 * target and checks the arguments against it. Each Invoke overload wraps its value as JSON and
 * goes through Run, which hands it to the registry next to the call's own arguments. An entry with
 * an empty call name marks one that did not load, and both Run and the callback pass over it.
 */
#include "engine/core/CallList.h"

#include "engine/core/Log.h"

namespace engine {

void CallList::Invoke() const {
    Run(nullptr);
}

void CallList::Invoke(float value) const {
    const nlohmann::json v = value;
    Run(&v);
}

void CallList::Invoke(bool value) const {
    const nlohmann::json v = value;
    Run(&v);
}

void CallList::Invoke(int value) const {
    const nlohmann::json v = value;
    Run(&v);
}

void CallList::Invoke(const std::string& value) const {
    const nlohmann::json v = value;
    Run(&v);
}

void CallList::Add(GameObject* target, std::string call, nlohmann::json args) {
    calls.push_back({target, std::move(call), std::move(args)});
}

void CallList::Run(const nlohmann::json* dynamicValue) const {
    const ComponentRegistry& registry = ComponentRegistry::Get();
    // A call may change this list (a handler rebinding a button), so walk a stable count by index.
    const std::size_t count = calls.size();
    // Calls appended during the run wait for the next Invoke. If the first of three calls cuts the
    // list to one entry, the size check ends the loop at i = 1.
    for (std::size_t i = 0; i < count && i < calls.size(); ++i) {
        const Call& c = calls[i];
        if (c.call.empty()) continue;  // an entry that failed to load
        GameObject* target = c.target.Get();
        if (!target) {
            Log::Warning("Call {} skipped: its target no longer exists", c.call);
            continue;
        }
        registry.InvokeBinding(*target, c.call, c.args, dynamicValue);
    }
}

namespace {

// Binds a call's target once the tree is complete and checks the call against it there.
bool ReadTarget(const nlohmann::json& value, CallList& list, std::size_t index, LoadContext& ctx) {
    list.calls[index].target.Reset();
    // The callback keeps a reference to the list and an index, so the list must stay at its
    // address, with its entries in place, until the callback has run.
    return ctx.DeferReference(value, [&list, index](GameObject& target, std::string& error) {
        CallList::Call& call = list.calls[index];
        call.target = &target;
        if (call.call.empty()) return true;  // reported as it was read
        error = ComponentRegistry::Get().CheckBinding(target, call.call, call.args, list.passes());
        return error.empty();
    });
}

}  // namespace

bool FieldCodec<CallList>::Read(const nlohmann::json& value, CallList& out, LoadContext& ctx) {
    if (!value.is_array()) {
        ctx.Error("expected a list of calls [{ \"target\": \"@path\", \"call\": \"Type.Method\" }]");
        return false;
    }
    out.calls.clear();
    // Sized once up front so that entry i matches element i of the JSON, which the deferred target
    // callbacks rely on.
    out.calls.resize(value.size());
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto scope = ctx.Index(i);
        const nlohmann::json& entry = value[i];
        CallList::Call& call = out.calls[i];
        if (!entry.is_object()) {
            ctx.Error("expected { \"target\": \"@path\", \"call\": \"Type.Method\" }");
            ok = false;
            continue;
        }
        for (const auto& [key, item] : entry.items()) {
            auto keyScope = ctx.Key(key);
            if (key == "target") {
                // ReadTarget stands first so that it still runs after an earlier error has made
                // `ok` false.
                ok = ReadTarget(item, out, i, ctx) && ok;
            } else if (key == "call") {
                // The type test must come first, since get_ref throws on a value that is not a
                // string.
                if (!item.is_string() ||
                    !ComponentRegistry::Get().HasMethod(item.get_ref<const std::string&>())) {
                    ctx.Error(item.is_string() ? "no registered method " + item.get<std::string>()
                                               : "expected \"Type.Method\"");
                    ok = false;
                    continue;
                }
                call.call = item.get<std::string>();
            } else if (key == "args") {
                // Only an array's length is checked here: [1] passes and [1, 2] does not. Whether
                // the argument fits the method is settled by CheckBinding once the target is
                // known.
                if (item.is_array() && item.size() > 1) {
                    ctx.Error("expected at most one argument");
                    ok = false;
                    continue;
                }
                call.args = item;
            } else {
                ctx.Error("unknown key of a call (expected target, call, args)");
                ok = false;
            }
        }
        if (!entry.contains("call") || !entry.contains("target")) {
            ctx.Error("a call needs \"target\" and \"call\"");
            ok = false;
        }
    }
    // An entry that could not be read stays in place with no call and is skipped when invoked.
    return ok;
}

}  // namespace engine
