// Any bytes as the stored user record: reading it never crashes, and a record that reads comes
// back unchanged from what the game would save.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/Manager/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto record = game::UserData::FromJson(text, error);
    if (!record) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::string again;
    const auto reread = game::UserData::FromJson(record->ToJson(), again);
    if (!reread || *reread != *record) std::abort();
    return 0;
}
