#include "engine/input/InputHandlers.h"

#include <memory>
#include <vector>

namespace engine {

namespace {

// Process-wide on purpose: handlers register from static initialisers before main and the table
// never changes after that, so every world reads the same one.
std::vector<std::unique_ptr<InputHandlers::Entry>>& Table() {
    static std::vector<std::unique_ptr<InputHandlers::Entry>> table;
    return table;
}

}  // namespace

bool InputHandlers::Add(std::string typeName, std::string_view method, Handler handler) {
    std::string name = typeName + "." + std::string(method);
    for (auto& entry : Table()) {
        if (entry->name == name) {
            entry->handler = std::move(handler);
            return true;
        }
    }
    Table().push_back(
        std::make_unique<Entry>(Entry{std::move(name), std::move(typeName), std::move(handler)}));
    return true;
}

const InputHandlers::Entry* InputHandlers::Find(std::string_view call) {
    for (const auto& entry : Table()) {
        if (entry->name == call) return entry.get();
    }
    return nullptr;
}

}  // namespace engine
