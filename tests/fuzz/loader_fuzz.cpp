// Feeds arbitrary bytes to the scene/prefab loader: as a template (built, adopted, stepped and
// destroyed) and as a scene. Whatever the input, loading must end in error lines, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/ObjectLoader.h"
#include "engine/store/Prefab.h"
#include "engine/store/SceneManager.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using namespace engine;

// Runs the bytes through the loader twice in one World: first as a template, instantiated and
// destroyed, then the same template's JSON as a scene. The scene is tried only when the template
// parses. FuzzTarget is a component registered here with fields of many kinds, such as numbers,
// references, lists, records and calls, so that input naming it can reach the loader's handling of
// each kind.
enum class FuzzKind { Low, High };

struct FuzzEntry {
    std::string label;
    int amount = 0;
    std::vector<glm::vec2> points;
    Ref<GameObject> owner;
};

class FuzzTarget : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    glm::vec3 offset{0.0f};
    Color tint;
    FuzzKind kind = FuzzKind::Low;
    LayerMask mask;
    Ref<GameObject> target;
    Ref<FuzzTarget> peer;
    std::vector<Ref<GameObject>> targets;
    std::vector<FuzzEntry> entries;
    // The same record stands alone here and in the list above; with its points, that list nests a
    // list within a record within a list.
    FuzzEntry entry;
    CallList onHit;
    PrefabHandle spawn;

    void Hit() { ++count; }
    // Invoking the list here runs whatever calls it holds as the object wakes; Hit is registered
    // below as a method for such calls to name.
    void Awake() override { onHit.Invoke(); }
};

}  // namespace

TRICKSTEP_REGISTER_ENUM(FuzzKind, {{"Low", FuzzKind::Low}, {"High", FuzzKind::High}});
TRICKSTEP_REGISTER_RECORD(FuzzEntry) {
    type.Field("label", &FuzzEntry::label)
        .Field("amount", &FuzzEntry::amount)
        .Field("points", &FuzzEntry::points)
        .Field("owner", &FuzzEntry::owner);
}
TRICKSTEP_REGISTER_COMPONENT(FuzzTarget) {
    type.Field("flag", &FuzzTarget::flag)
        .Field("count", &FuzzTarget::count)
        .Field("speed", &FuzzTarget::speed)
        .Field("label", &FuzzTarget::label)
        .Field("offset", &FuzzTarget::offset)
        .Field("tint", &FuzzTarget::tint)
        .Field("kind", &FuzzTarget::kind)
        .Field("mask", &FuzzTarget::mask)
        .Field("target", &FuzzTarget::target)
        .Field("peer", &FuzzTarget::peer)
        .Field("targets", &FuzzTarget::targets)
        .Field("entries", &FuzzTarget::entries)
        .Field("entry", &FuzzTarget::entry)
        .Field("onHit", &FuzzTarget::onHit)
        .Field("spawn", &FuzzTarget::spawn)
        .Method("Hit", &FuzzTarget::Hit);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::Text(data, size);
    if (!text) return 0;
    {
        World world;
        if (auto prefab = Prefab::Parse(*text, "Prefabs/Fuzz")) {
            GameObject* first = Instantiate(world, *prefab);
            // The second copy goes under the first when there is one, otherwise at the root, so
            // the Destroy calls below take a parent and then its child.
            GameObject* second = Instantiate(world, *prefab, first ? first->transform() : nullptr, {1, 2, 0});
            world.Frame(1.0 / 60);
            world.Destroy(first);
            world.Destroy(second);
            world.Frame(1.0 / 60);

            std::vector<std::unique_ptr<GameObject>> roots;
            if (ObjectLoader::BuildScene(prefab->json(), "Scenes/Fuzz.json", roots, world)) {
                Scene* scene = world.CreateScene("Fuzz", "Scenes/Fuzz", -1);
                // Each root's ownership is moved out of the vector, and all are adopted before the
                // scene starts. When BuildScene returns false, whatever roots holds is freed with
                // the vector instead.
                for (auto& root : roots) world.Adopt(std::move(root), nullptr, scene);
                world.StartScene(*scene);
                world.Frame(1.0 / 60);
                world.UnloadScene(*scene);
            }
        }
    }
    // Cleared after the world's block closes, so lines logged during its teardown go too and do
    // not pile up over many inputs in one process.
    Log::Clear();
    return 0;
}
