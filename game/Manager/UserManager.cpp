/*
 * Keeps the live user record in step with the preferences store. Awake puts a fresh record in
 * place and Load replaces it if a readable one is stored; later changes are made in memory and
 * SaveData writes the whole record back. An unreadable text is held in m_unreadable, and while it
 * is there SaveData must first get it copied to a file before it may overwrite the key.
 */
#include "game/Manager/UserManager.h"

#include <filesystem>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "engine/store/Preferences.h"
#include "game/Utilities/SaturatingAdd.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(UserManager) {
    type.Field("IsPersistence", &UserManager::IsPersistence);
}

namespace {

std::string StoreName(const engine::PreferencesStore& store) {
    return store.File().empty() ? std::string("preferences") : store.File().string();
}

}  // namespace

void UserManager::Awake() {
    Singleton::Awake();
    // An object already destroyed by this point keeps its empty record, whose missing Id makes the
    // SaveData in OnDestroy return without touching the store.
    if (gameObject()->IsDestroyed()) return;
    // The fresh record must be in place before Load, which leaves m_userData alone when nothing is
    // stored or the text cannot be read.
    m_userData = UserData::Fresh(world().device(), world().random());
    Load();
}

void UserManager::Start() {
    engine::Log::SetEnabled(false);
}

void UserManager::OnDestroy() {
    Singleton::OnDestroy();
    // A manager that belongs to its scene would otherwise take unsaved coins with it, and the next
    // scene's manager would load the older record.
    SaveData();
}

void UserManager::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}

void UserManager::OnApplicationQuit() {
    SaveData();
}

void UserManager::AddUserCoin(int value) {
    m_userData.Coin = SaturatingAdd(m_userData.Coin, value);
    // Raised after the change, so listeners that read userData() see the new balance.
    UserCoinChange.Raise();
}

void UserManager::AddLives(int value) {
    m_userData.LifeCount = SaturatingAdd(m_userData.LifeCount, value);
    SaveData();
    UserLivesChange.Raise();
}

void UserManager::AddUserCharacters(CharacterName character) {
    m_userData.AddCharacter(character);
}

void UserManager::SaveData() {
    if (!m_userData.Id) return;
    // The unreadable record is the only copy of the player's old progress: never overwrite it
    // before it is safe beside the store.
    if (m_unreadable) {
        std::filesystem::path keptAs;
        std::string error;
        // A failed copy skips this save and leaves m_unreadable set, so the next save tries the
        // copy again.
        if (!KeepUnreadableAside(keptAs, error)) return;
        if (!keptAs.empty())
            engine::Log::Info("User record: kept the unreadable record aside as {}", keptAs.string());
    }
    world().prefs().SetString(KEY_USER_DATA, m_userData.ToJson());
}

void UserManager::Load() {
    engine::PreferencesStore& store = world().prefs();
    const auto entry = store.All().find(KEY_USER_DATA);
    // The fresh record is not stored here; it first reaches the store at the next SaveData.
    if (entry == store.All().end()) return;

    std::string text;
    std::string error;
    if (const auto* stored = std::get_if<std::string>(&entry->second)) {
        text = *stored;
        if (auto record = UserData::FromJson(text, error)) {
            m_userData = std::move(*record);
            return;
        }
    } else {
        // A value stored under the key as something other than a string is turned into JSON text,
        // so it can be reported and kept aside like a broken record.
        std::visit([&text](const auto& v) { text = nlohmann::json(v).dump(); }, entry->second);
        error = "expected a JSON text, got the number " + text;
    }

    // Built now because KeepUnreadableAside below reuses `error` for its own failure.
    const std::string problem = "User record: " + StoreName(store) + ": " + KEY_USER_DATA + ": " + error;
    if (store.File().empty()) {
        engine::Log::Error("{}; starting from a fresh record", problem);
        return;
    }
    m_unreadable = std::move(text);
    std::filesystem::path keptAs;
    if (KeepUnreadableAside(keptAs, error)) {
        engine::Log::Error("{}; kept it aside as {} and started from a fresh record", problem,
                           keptAs.string());
    } else {
        engine::Log::Error(
            "{}; started from a fresh record, but the old one stays stored until it can be kept "
            "aside ({})",
            problem, error);
    }
}

// Needs m_unreadable to hold a text, since it is dereferenced below. `keptAs` stays empty for a
// store in memory, which SaveData takes as nothing to report.
bool UserManager::KeepUnreadableAside(std::filesystem::path& keptAs, std::string& error) {
    const std::filesystem::path& prefsFile = world().prefs().File();
    if (prefsFile.empty()) {
        // A store in memory holds nothing that outlives the run.
        m_unreadable.reset();
        return true;
    }
    const std::filesystem::path folder = prefsFile.parent_path();
    const std::string stem = "user_data.corrupt-" + std::to_string(world().clock().NowUnixSeconds());
    keptAs = folder / (stem + ".json");
    std::error_code ec;
    // Two copies within one second would share a name, so a taken name gets -2, then -3 and so on.
    // With the error code overload a failing lookup does not throw; it counts as not existing and
    // ends the loop.
    for (int n = 2; std::filesystem::exists(keptAs, ec); ++n) {
        keptAs = folder / (stem + "-" + std::to_string(n) + ".json");
    }
    if (!engine::DataDir::WriteAtomically(keptAs, *m_unreadable, &error)) return false;
    // Forgotten only after the write succeeded, because an empty m_unreadable is what lets
    // SaveData overwrite the key.
    m_unreadable.reset();
    return true;
}

}  // namespace game
