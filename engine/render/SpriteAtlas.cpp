#include "engine/render/SpriteAtlas.h"

#include <algorithm>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/store/AssetPaths.h"

namespace engine {
namespace {

constexpr int ATLAS_WIDTH = 1024;
std::uint64_t g_loadedGeneration = ~0ull;

int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

SpriteAtlas& SpriteAtlas::Get() {
    static SpriteAtlas atlas;
    return atlas;
}

void SpriteAtlas::EnsureLoaded() {
    if (m_loaded && g_loadedGeneration == AssetPaths::generation()) return;
    LoadFolder(AssetPaths::Resolve("Sprites"));
}

void SpriteAtlas::Clear() {
    m_sprites.clear();
    m_byName.clear();
    m_pixels.clear();
    m_flatPixels.clear();
    m_width = m_height = 0;
    ++m_version;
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
        const std::string name = "Sprites/" + file.filename().string();
        if (auto json = AssetPaths::ReadJson(name)) documents.emplace_back(name, std::move(*json));
    }
    LoadDocuments(documents);
}

void SpriteAtlas::LoadDocuments(const std::vector<std::pair<std::string, nlohmann::json>>& documents) {
    Clear();
    std::map<std::string, nlohmann::json, std::less<>> recipes;
    std::vector<Baked> baked;
    for (const auto& [file, document] : documents) AddDocument(file, document, recipes, baked);
    Pack(baked);
    m_loaded = true;
    g_loadedGeneration = AssetPaths::generation();
}

void SpriteAtlas::AddDocument(const std::string& file, const nlohmann::json& document,
                              std::map<std::string, nlohmann::json, std::less<>>& recipes,
                              std::vector<Baked>& baked) {
    LoadContext ctx(file);
    if (!document.is_object() || !document.contains("sprites") || !document["sprites"].is_array()) {
        ctx.Error("expected { \"sprites\": [...] }");
        return;
    }
    auto list = ctx.Key("sprites");
    const nlohmann::json& sprites = document["sprites"];
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        auto index = ctx.Index(i);
        const nlohmann::json& own = sprites[i];
        if (!own.is_object() || !own.contains("name") || !own["name"].is_string() ||
            own["name"].get<std::string>().empty()) {
            ctx.Error("a sprite needs a \"name\"");
            continue;
        }
        const std::string name = own["name"].get<std::string>();
        if (recipes.contains(name)) {
            ctx.Error("sprite \"" + name + "\" is defined twice; the first one is kept");
            continue;
        }
        // A sprite that extends another starts from the other's recipe: its shapes first, its
        // size, pivot and the rest unless given again.
        nlohmann::json recipe = own;
        if (auto base = own.find("extends"); base != own.end()) {
            auto found = base->is_string() ? recipes.find(base->get<std::string>()) : recipes.end();
            if (found == recipes.end()) {
                auto key = ctx.Key("extends");
                ctx.Error("extends an unknown sprite (it must come earlier)");
                continue;
            }
            recipe = found->second;
            for (const auto& [key, value] : own.items()) {
                if (key != "shapes") recipe[key] = value;
            }
            if (auto shapes = own.find("shapes"); shapes != own.end() && shapes->is_array()) {
                for (const auto& shape : *shapes) recipe["shapes"].push_back(shape);
            }
        }

        Baked entry;
        entry.info.name = name;
        glm::vec2 size(0.0f);
        {
            auto key = ctx.Key("size");
            if (!recipe.contains("size") || !FieldCodec<glm::vec2>::Read(recipe["size"], size, ctx)) {
                if (!recipe.contains("size")) ctx.Error("missing [width, height]");
                continue;
            }
            if (size.x < 1 || size.y < 1 || size.x > MAX_SPRITE_SIZE || size.y > MAX_SPRITE_SIZE) {
                ctx.Error("width and height must be 1.." + std::to_string(MAX_SPRITE_SIZE));
                continue;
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
        if (!ok) continue;
        recipes.emplace(name, recipe);

        entry.image = PixelImage(entry.info.width, entry.info.height);
        if (auto shapes = recipe.find("shapes"); shapes != recipe.end()) {
            auto key = ctx.Key("shapes");
            SpritePainter::Paint(*shapes, entry.image, ctx);
        }
        baked.push_back(std::move(entry));
    }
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
    m_height = baked.empty() ? 0 : NextPowerOfTwo(y + shelf);
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    m_flatPixels.assign(m_pixels.size(), 0);

    for (const Baked& b : baked) {
        const SpriteInfo& info = b.info;
        // Edge texels are repeated into the padding so filtered sampling never pulls in a
        // neighbour or seams tiles that meet edge to edge.
        for (int py = -PADDING; py < info.height + PADDING; ++py) {
            const int sy = std::clamp(py, 0, info.height - 1);
            for (int px = -PADDING; px < info.width + PADDING; ++px) {
                const int sx = std::clamp(px, 0, info.width - 1);
                const std::uint32_t argb = b.image.Argb(sx, sy);
                const std::size_t at = static_cast<std::size_t>(info.y + py) * m_width + (info.x + px);
                m_pixels[at] = argb;
                m_flatPixels[at] = (argb & 0xFF000000u) | 0x00FFFFFFu;
            }
        }
        m_byName.emplace(info.name, static_cast<int>(m_sprites.size()));
        m_sprites.push_back(info);
    }
    ++m_version;
}

Sprite SpriteAtlas::Find(std::string_view name) {
    EnsureLoaded();
    auto it = m_byName.find(name);
    return it == m_byName.end() ? Sprite{} : Sprite{it->second};
}

const SpriteInfo* SpriteAtlas::Info(Sprite sprite) const {
    if (sprite.id < 0 || static_cast<std::size_t>(sprite.id) >= m_sprites.size()) return nullptr;
    return &m_sprites[static_cast<std::size_t>(sprite.id)];
}

Sprite Sprite::Find(std::string_view name) {
    const Sprite sprite = SpriteAtlas::Get().Find(name);
    if (!sprite) Log::Error("Sprites: no sprite named \"{}\"", name);
    return sprite;
}

const std::string& Sprite::name() const {
    static const std::string none;
    const SpriteInfo* info = SpriteAtlas::Get().Info(*this);
    return info ? info->name : none;
}

bool FieldCodec<Sprite>::Read(const nlohmann::json& value, Sprite& out, LoadContext& ctx) {
    out = Sprite{};
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return true;
    if (!value.is_string()) {
        ctx.Error("expected a sprite name");
        return false;
    }
    out = SpriteAtlas::Get().Find(value.get<std::string>());
    if (!out) {
        ctx.Error("no sprite named \"" + value.get<std::string>() + "\"");
        return false;
    }
    return true;
}

glm::vec2 Sprite::worldSize() const {
    const SpriteInfo* info = SpriteAtlas::Get().Info(*this);
    if (!info) return glm::vec2(0.0f);
    return glm::vec2(info->width, info->height) / info->pixelsPerUnit;
}

}  // namespace engine
