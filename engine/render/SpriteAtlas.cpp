#include "engine/render/SpriteAtlas.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <numeric>
#include <thread>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr int ATLAS_WIDTH = 1024;

// Versions are unique across atlases: one made where a freed one lived never passes for it with a
// renderer or a frame's draw list that still remembers the old one. Process-wide for that, and
// atomic, as atlases of two runs may be made on two threads.
std::uint64_t NextAtlasVersion() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Texels this far from a painted one take its colour.
constexpr int BLEED_TEXELS = 2;

// Fully transparent texels take the colour of the painted ones beside them (their alpha stays 0),
// so filtered sampling at a shape's edge blends towards the shape's own colour instead of
// black: a sprite drawn scaled in a window has no dark, dotted outline.
void BleedIntoTransparent(std::vector<std::uint32_t>& argb, int width, int height) {
    std::vector<std::uint8_t> known(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) known[i] = (argb[i] >> 24) != 0;
    std::vector<std::uint8_t> next;
    for (int pass = 0; pass < BLEED_TEXELS; ++pass) {
        next = known;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                if (known[at]) continue;
                std::uint32_t r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const std::size_t there = static_cast<std::size_t>(ny) * width + nx;
                        if (!known[there]) continue;
                        r += (argb[there] >> 16) & 0xFF;
                        g += (argb[there] >> 8) & 0xFF;
                        b += argb[there] & 0xFF;
                        ++n;
                    }
                }
                if (n == 0) continue;
                argb[at] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
                next[at] = 1;
            }
        }
        known.swap(next);
    }
}

}  // namespace

SpriteAtlas::SpriteAtlas(Services& services) : m_services(&services) {}

SpriteAtlas& World::sprites() {
    return services().Get<SpriteAtlas>();
}

void SpriteAtlas::EnsureLoaded() {
    if (m_loaded || !m_services) return;
    LoadFolder(m_services->assets().Resolve("Sprites"));
}

void SpriteAtlas::Clear() {
    m_sprites.clear();
    m_byName.clear();
    m_pixels.clear();
    m_unpainted.clear();
    m_width = m_height = 0;
    m_version = NextAtlasVersion();
}

void SpriteAtlas::LoadFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    if (ec) Log::Error("Sprites: cannot read the folder {}: {}", folder.string(), ec.message());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, nlohmann::json>> documents;
    for (const auto& file : files) {
        const std::string name = (folder.filename() / file.filename()).string();
        if (auto json = AssetPaths(folder.parent_path()).ReadJson(name))
            documents.emplace_back(name, std::move(*json));
    }
    LoadDocuments(documents);
}

void SpriteAtlas::LoadDocuments(const std::vector<std::pair<std::string, nlohmann::json>>& documents) {
    Clear();
    std::map<std::string, nlohmann::json, std::less<>> recipes;
    std::vector<Baked> baked;
    for (const auto& [file, document] : documents) AddDocument(file, document, recipes, baked);
    Pack(baked);
    m_unpainted = std::move(baked);
    m_loaded = true;
}

const std::vector<std::uint32_t>& SpriteAtlas::pixels() const {
    if (!m_unpainted.empty()) Paint();
    return m_pixels;
}

void SpriteAtlas::Paint() const {
    std::vector<Baked>& baked = m_unpainted;
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    // Painting is most of the atlas's cost and every sprite is independent: share it out.
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                        std::max<std::size_t>(baked.size() / 8, 1));
    std::atomic<std::size_t> next{0};
    auto paint = [&] {
        for (std::size_t i = next++; i < baked.size(); i = next++) {
            const SpriteInfo& info = baked[i].info;
            PixelImage image(info.width, info.height);
            SpritePainter::Raster(baked[i].ops, image);
            std::vector<std::uint32_t>& argb = baked[i].argb;
            argb.resize(image.pixels.size());
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    argb[static_cast<std::size_t>(y) * image.width + x] = image.Argb(x, y);
                }
            }
            BleedIntoTransparent(argb, image.width, image.height);
            // Edge texels are repeated into the padding so filtered sampling never pulls in a
            // neighbour or seams tiles that meet edge to edge. Sprites' cells do not overlap.
            for (int py = -PADDING; py < info.height + PADDING; ++py) {
                const int sy = std::clamp(py, 0, info.height - 1);
                for (int px = -PADDING; px < info.width + PADDING; ++px) {
                    const int sx = std::clamp(px, 0, info.width - 1);
                    const std::size_t at = static_cast<std::size_t>(info.y + py) * m_width + (info.x + px);
                    m_pixels[at] = argb[static_cast<std::size_t>(sy) * info.width + sx];
                }
            }
            m_sprites[i].opaque =
                std::all_of(argb.begin(), argb.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
            argb = {};
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(paint);
    paint();
    for (std::thread& t : threads) t.join();
    m_unpainted = {};
}

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Swaps colours named in `colors` (upper-case "#RRGGBB" keys) wherever a recipe names them.
void Recolor(nlohmann::json& value, const std::map<std::string, std::string>& colors) {
    if (value.is_string()) {
        const std::string text = Upper(value.get<std::string>());
        if (text.starts_with('#')) {
            auto it = colors.find(text.substr(0, 7));
            if (it != colors.end()) value = it->second + text.substr(std::min<std::size_t>(7, text.size()));
        }
    } else if (value.is_structured()) {
        for (auto& child : value) Recolor(child, colors);
    }
}

bool IsPoint(const nlohmann::json& value) {
    return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
}

void Shift(nlohmann::json& point, const nlohmann::json& by) {
    point = nlohmann::json::array(
        {point[0].get<double>() + by[0].get<double>(), point[1].get<double>() + by[1].get<double>()});
}

// A shape moved by `by`: its corner, centre, end points or polygon points (colours given as
// lists are never two numbers long).
nlohmann::json Moved(nlohmann::json shape, const nlohmann::json& by) {
    if (!shape.is_object()) return shape;
    for (const char* key : {"at", "center", "from", "to"}) {
        if (auto it = shape.find(key); it != shape.end() && IsPoint(*it)) Shift(*it, by);
    }
    if (auto it = shape.find("points"); it != shape.end() && it->is_array()) {
        for (auto& point : *it)
            if (IsPoint(point)) Shift(point, by);
    }
    return shape;
}

// A variant's face and what it wears: "face" replaces keys of every "eyes" shape (their size,
// pupils, colours), and the "wear" shapes are placed relative to the centre of the sprite's first
// eyes, so a hat or a mask follows the head through every frame. A sprite without eyes (the
// sword) wears nothing.
void Dress(nlohmann::json& shapes, const nlohmann::json* face, const nlohmann::json* wear) {
    if (!shapes.is_array()) return;
    const nlohmann::json* head = nullptr;
    for (auto& shape : shapes) {
        if (!shape.is_object() || shape.value("type", std::string()) != "eyes") continue;
        if (face) {
            for (const auto& [key, value] : face->items()) shape[key] = value;
        }
        if (!head && shape.contains("center") && IsPoint(shape["center"])) head = &shape["center"];
    }
    if (!wear || !head) return;
    const nlohmann::json at = *head;
    for (const auto& shape : *wear) shapes.push_back(Moved(shape, at));
}

}  // namespace

void SpriteAtlas::AddDocument(const std::string& file, const nlohmann::json& document,
                              std::map<std::string, nlohmann::json, std::less<>>& recipes,
                              std::vector<Baked>& baked) {
    LoadContext ctx(file);
    if (!document.is_object() || !document.contains("sprites") || !document["sprites"].is_array()) {
        ctx.Error("expected { \"sprites\": [...] }");
        return;
    }
    std::vector<std::string> names;
    {
        auto list = ctx.Key("sprites");
        const nlohmann::json& sprites = document["sprites"];
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            auto index = ctx.Index(i);
            if (AddRecipe(sprites[i], ctx, recipes, baked))
                names.push_back(sprites[i]["name"].get<std::string>());
        }
    }
    // Variants repaint this file's sprites whose names start with `prefix` in other colours,
    // as "<name><suffix>": one set of shapes for every character of the catalogue.
    auto variants = document.find("variants");
    if (variants == document.end()) return;
    auto list = ctx.Key("variants");
    if (!variants->is_array()) {
        ctx.Error("expected a list of {\"suffix\", \"prefix\", \"colors\"}");
        return;
    }
    for (std::size_t i = 0; i < variants->size(); ++i) {
        auto index = ctx.Index(i);
        const nlohmann::json& v = (*variants)[i];
        if (!v.is_object() || !v.contains("suffix") || !v["suffix"].is_string() || !v.contains("colors") ||
            !v["colors"].is_object()) {
            ctx.Error("a variant needs \"suffix\" and \"colors\": {\"#from\": \"#to\"}");
            continue;
        }
        const std::string suffix = v["suffix"].get<std::string>();
        const std::string prefix = v.value("prefix", std::string());
        std::map<std::string, std::string> colors;
        for (const auto& [from, to] : v["colors"].items()) {
            if (to.is_string()) colors[Upper(from).substr(0, 7)] = Upper(to.get<std::string>()).substr(0, 7);
        }
        const nlohmann::json* face = v.contains("face") && v["face"].is_object() ? &v["face"] : nullptr;
        const nlohmann::json* wear = v.contains("wear") && v["wear"].is_array() ? &v["wear"] : nullptr;
        for (const std::string& name : names) {
            if (!name.starts_with(prefix)) continue;
            nlohmann::json recipe = recipes.at(name);
            recipe.erase("extends");
            Recolor(recipe["shapes"], colors);
            Dress(recipe["shapes"], face, wear);
            recipe["name"] = name + suffix;
            AddRecipe(recipe, ctx, recipes, baked);
        }
    }
}

bool SpriteAtlas::AddRecipe(const nlohmann::json& own, LoadContext& ctx,
                            std::map<std::string, nlohmann::json, std::less<>>& recipes,
                            std::vector<Baked>& baked) {
    if (!own.is_object() || !own.contains("name") || !own["name"].is_string() ||
        own["name"].get<std::string>().empty()) {
        ctx.Error("a sprite needs a \"name\"");
        return false;
    }
    const std::string name = own["name"].get<std::string>();
    if (recipes.contains(name)) {
        ctx.Error("sprite \"" + name + "\" is defined twice; the first one is kept");
        return false;
    }
    // A sprite that extends another starts from the other's recipe: its shapes first, its
    // size, pivot and the rest unless given again.
    nlohmann::json recipe = own;
    if (auto base = own.find("extends"); base != own.end()) {
        auto found = base->is_string() ? recipes.find(base->get<std::string>()) : recipes.end();
        if (found == recipes.end()) {
            auto key = ctx.Key("extends");
            ctx.Error("extends an unknown sprite (it must come earlier)");
            return false;
        }
        recipe = found->second;
        for (const auto& [key, value] : own.items()) {
            if (key != "shapes") recipe[key] = value;
        }
        if (auto shapes = own.find("shapes"); shapes != own.end() && shapes->is_array()) {
            for (const auto& shape : *shapes) recipe["shapes"].push_back(shape);
        }
        recipe.erase("extends");
    }

    Baked entry;
    entry.info.name = name;
    entry.info.sheet = ctx.file().substr(0, ctx.file().rfind(".json"));
    glm::vec2 size(0.0f);
    {
        auto key = ctx.Key("size");
        if (!recipe.contains("size")) {
            ctx.Error("missing [width, height]");
            return false;
        }
        if (!FieldCodec<glm::vec2>::Read(recipe["size"], size, ctx)) return false;
        if (size.x < 1 || size.y < 1 || size.x > MAX_SPRITE_SIZE || size.y > MAX_SPRITE_SIZE) {
            ctx.Error("width and height must be 1.." + std::to_string(MAX_SPRITE_SIZE));
            return false;
        }
    }
    entry.info.width = static_cast<int>(size.x);
    entry.info.height = static_cast<int>(size.y);
    bool ok = true;
    if (auto it = recipe.find("pixelsPerUnit"); it != recipe.end()) {
        auto key = ctx.Key("pixelsPerUnit");
        ok = FieldCodec<float>::Read(*it, entry.info.pixelsPerUnit, ctx) && ok;
        if (entry.info.pixelsPerUnit <= 0) {
            ctx.Error("must be above 0");
            ok = false;
        }
    }
    if (auto it = recipe.find("pivot"); it != recipe.end()) {
        auto key = ctx.Key("pivot");
        ok = FieldCodec<glm::vec2>::Read(*it, entry.info.pivot, ctx) && ok;
    }
    if (auto it = recipe.find("border"); it != recipe.end()) {
        auto key = ctx.Key("border");
        ok = FieldCodec<glm::vec4>::Read(*it, entry.info.border, ctx) && ok;
    }
    if (!ok) return false;

    if (auto shapes = recipe.find("shapes"); shapes != recipe.end()) {
        auto key = ctx.Key("shapes");
        SpritePainter::Compile(*shapes, entry.ops, ctx);
    }
    recipes.emplace(name, std::move(recipe));
    baked.push_back(std::move(entry));
    return true;
}

void SpriteAtlas::Pack(std::vector<Baked>& baked) {
    std::vector<std::size_t> order(baked.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return baked[a].info.height > baked[b].info.height;
    });

    // Shelves, tallest sprites first; every sprite sits in a cell with PADDING pixels around it.
    int width = ATLAS_WIDTH;
    for (const Baked& b : baked) width = std::max(width, NextPowerOfTwo(b.info.width + 2 * PADDING));
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i : order) {
        SpriteInfo& info = baked[i].info;
        const int cellW = info.width + 2 * PADDING, cellH = info.height + 2 * PADDING;
        if (x + cellW > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        info.x = x + PADDING;
        info.y = y + PADDING;
        x += cellW;
        shelf = std::max(shelf, cellH);
    }
    m_width = baked.empty() ? 0 : width;
    // As tall as its shelves: rounding up to a power of two would double the pixels (and the
    // texture) each time a few sprites spill past one, and nothing needs the atlas square or even.
    m_height = baked.empty() ? 0 : y + shelf;
    for (const Baked& b : baked) {
        m_byName.emplace(b.info.name, static_cast<int>(m_sprites.size()));
        m_sprites.push_back(b.info);
    }
    m_version = NextAtlasVersion();
}

Sprite SpriteAtlas::Find(std::string_view name) {
    EnsureLoaded();
    auto it = m_byName.find(name);
    return it == m_byName.end() ? Sprite{} : Sprite{this, it->second};
}

bool SpriteAtlas::HasSheet(std::string_view sheet) {
    EnsureLoaded();
    for (const SpriteInfo& info : m_sprites) {
        if (info.sheet == sheet) return true;
    }
    return false;
}

Sprite SpriteAtlas::Named(std::string_view name) {
    const Sprite sprite = Find(name);
    if (!sprite) Log::Error("Sprites: no sprite named \"{}\"", name);
    return sprite;
}

const SpriteInfo* SpriteAtlas::Info(Sprite sprite) const {
    if (sprite.atlas != this || sprite.id < 0 || static_cast<std::size_t>(sprite.id) >= m_sprites.size())
        return nullptr;
    return &m_sprites[static_cast<std::size_t>(sprite.id)];
}

const SpriteInfo* Sprite::info() const {
    return atlas ? atlas->Info(*this) : nullptr;
}

const std::string& Sprite::name() const {
    static const std::string none;  // immutable: the name of no sprite
    const SpriteInfo* found = info();
    return found ? found->name : none;
}

bool FieldCodec<Sprite>::Read(const nlohmann::json& value, Sprite& out, LoadContext& ctx) {
    out = Sprite{};
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return true;
    if (!value.is_string()) {
        ctx.Error("expected a sprite name");
        return false;
    }
    if (!ctx.services()) {
        ctx.Error("sprites cannot be named here");
        return false;
    }
    out = ctx.services()->Get<SpriteAtlas>().Find(value.get<std::string>());
    if (!out) {
        ctx.Error("no sprite named \"" + value.get<std::string>() + "\"");
        return false;
    }
    return true;
}

glm::vec2 Sprite::worldSize() const {
    const SpriteInfo* info = this->info();
    if (!info) return glm::vec2(0.0f);
    return glm::vec2(info->width, info->height) / info->pixelsPerUnit;
}

}  // namespace engine
