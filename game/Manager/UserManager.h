#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "game/Manager/UserData.h"
#include "game/Utilities/Singleton.h"

namespace game {

// Owns the one live user record: loads it from the preferences store when created and saves it
// when a life changes, when the app pauses or quits, and when a scene-owned manager goes with its
// scene. Coins and characters reach the store at the next of those saves.
//
// A stored text that cannot be read leaves the fresh record in effect; the text is first copied to
// DATA_DIR/user_data.corrupt-<unix time>.json, and the key is not overwritten until that copy exists.
class UserManager : public Singleton<UserManager> {
public:
    static inline const std::string KEY_USER_DATA = "key_user_data";

    engine::Event<> UserCoinChange;
    engine::Event<> UserLivesChange;

    // Coin += value (no range check; the caller checks the balance), then UserCoinChange. No save.
    void AddUserCoin(int value);
    // LifeCount += value (it may go below zero), saves, then UserLivesChange.
    void AddLives(int value);
    // Owning a character twice changes nothing. No save, no event.
    void AddUserCharacters(CharacterName character);
    // Stores the whole record under KEY_USER_DATA; does nothing while the record has no Id.
    void SaveData();

    // The live record; SetUserData replaces it whole (no save, no event).
    const UserData& userData() const { return m_userData; }
    void SetUserData(UserData data) { m_userData = std::move(data); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void Load();
    // Copies m_unreadable beside the preferences file; false with `error` set when it cannot.
    bool KeepUnreadableAside(std::filesystem::path& keptAs, std::string& error);

    UserData m_userData;
    // The stored text that could not be read and has not yet been copied aside.
    std::optional<std::string> m_unreadable;
};

}  // namespace game
