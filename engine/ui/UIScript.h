#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class World;

// What scenario scripts do with the UI of a world.
class UIScript {
public:
    // Clicks the object at `path` ("/Canvas/Menu/Play") the way a finger would: down and up on
    // the centre of its box, through the event system. Fails, with `error` saying why, when
    // the object is missing or inactive, has nothing that takes clicks, cannot be used (a
    // button that is not interactable), or something else covers its centre.
    static bool Click(World& world, std::string_view path, std::string& error);

    // The text of every active label, by object path, in tree order.
    static std::vector<std::pair<std::string, std::string>> Texts(const World& world);

    // The pointer id scripted clicks use: it hovers only while pressed, like a touch.
    static constexpr int SCRIPT_POINTER_ID = -2;
};

}  // namespace engine
