// Every JSON the game reads goes through one parser with one depth limit.
#include <gtest/gtest.h>

#include "engine/core/AssetPaths.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/sdk/consent/ConsentStore.h"
#include "engine/store/Resources.h"
#include "tests/support/DeepJson.h"
#include "tests/support/TempAssets.h"

using engine::JsonText;
using engine::Log;
using engine::LogLevel;
using testing_support::DeepJson;

namespace {

// The expected messages below spell out 100 levels, so they have to change along with this limit.
constexpr std::size_t LIMIT = JsonText::MAX_DEPTH;

// Counts the lines at exactly Error level; each comparison adds 0 or 1.
std::size_t ErrorLines() {
    std::size_t n = 0;
    for (const auto& line : Log::Lines()) n += line.level == LogLevel::Error;
    return n;
}

TEST(JsonText, RefusesNestingPastTheLimitAndSaysWhatIsWrong) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // null: parses
    };
    std::string deepObjects;
    // Runs LIMIT + 1 times because of the <=, and the next line closes just as many braces. The
    // text is otherwise valid, so depth is the one reason to refuse it.
    for (std::size_t i = 0; i <= LIMIT; ++i) deepObjects += "{\"a\":";
    deepObjects += "1" + std::string(LIMIT + 1, '}');
    // The cases around the limit pin it from both sides. The never-closed text must fail on depth
    // and not on its missing brackets, which shows that parsing stops at the limit instead of
    // reading to the end. 1e999 is well-formed JSON but beyond a double's largest value, about
    // 1.8e308.
    const Case cases[] = {
        {"arrays at the limit", DeepJson(LIMIT), nullptr},
        {"arrays past the limit", DeepJson(LIMIT + 1), "nested deeper than 100 levels"},
        {"objects past the limit", deepObjects, "nested deeper than 100 levels"},
        {"deep and never closed", std::string(1'000'000, '['), "nested deeper than 100 levels"},
        {"a number past double", R"({"a": 1e999})", "number overflow"},
        {"trailing text", "{} x", "syntax error"},
        {"nothing", "", "unexpected end of input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto json = JsonText::Parse(c.text, error);
        if (!c.error) {
            EXPECT_TRUE(json) << error;
            continue;
        }
        EXPECT_FALSE(json);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The JSON library's own exception prefix must not leak into the message.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

// Assets, templates and the stored consent each give the usual one error line naming the file.
TEST(JsonText, EveryReaderRefusesADeepFileWithOneLine) {
    // Quiet still records lines, which is what ErrorLines counts below.
    Log::SetQuiet(true);
    testing_support::TempAssets assets({});
    // Far past the limit, at a depth where unbounded recursion could exhaust the stack.
    const std::string deep = DeepJson(100'000);
    assets.Write("Settings/Physics.json", R"({ "gravity": )" + deep + " }");
    assets.Write("Resources/Prefabs/Deep.json",
                 R"({ "name": "Deep", "components": [ { "type": "Button", "onClick": [
                        { "target": "@", "call": "Button.Select", "args": )" +
                     deep + " } ] } ] }");
    assets.Write("consent/consent.json", R"({ "version": 1, "choice": )" + deep + " }");
    struct Case {
        const char* name;
        const char* file;
        // True means that something was read. The lambdas capture nothing, so they convert to this
        // plain function pointer.
        bool (*read)(testing_support::TempAssets&);
    };
    const Case cases[] = {
        {"an asset", "Settings/Physics.json",
         [](testing_support::TempAssets& a) {
             return a.services().assets().ReadJson("Settings/Physics.json").has_value();
         }},
        {"a template", "Prefabs/Deep.json",
         [](testing_support::TempAssets& a) {
             return a.services().Get<engine::Resources>().Load("Prefabs/Deep") != nullptr;
         }},
        {"the stored consent", "consent.json",
         [](testing_support::TempAssets& a) {
             engine::consent::ConsentStore store;
             store.Open(a.path() / "consent");
             // A refused file reads as None, the same as having no stored choice.
             return store.Read() != engine::consent::ConsentChoice::None;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty log, so the count covers its own read.
        Log::Clear();
        EXPECT_FALSE(c.read(assets));
        // ASSERT rather than EXPECT, because back() below needs a line to exist.
        ASSERT_EQ(ErrorLines(), 1u);
        EXPECT_NE(Log::Lines().back().text.find(c.file), std::string::npos) << Log::Lines().back().text;
        EXPECT_NE(Log::Lines().back().text.find("nested deeper"), std::string::npos)
            << Log::Lines().back().text;
    }
    Log::SetQuiet(false);
}

}  // namespace
