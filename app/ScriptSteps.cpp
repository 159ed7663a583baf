/*
 * Supplies the general vocabulary of scenario scripts: waits, preference and clock changes, scene
 * loads, dumps, and the conditions that `expect` and `until` test. Each entry pairs a check, run
 * while the script loads, with functions run when the step or condition is reached; those
 * functions convert JSON values without testing them again because the check has already settled
 * their shape. They ask the runner for its world at the time of the call, so they follow a restart
 * to the newly attached world. Conditions report differences as text, and an empty text means
 * success.
 */
#include "app/ScriptSteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"

namespace app {

using nlohmann::json;

namespace {

// Real seconds, so game time standing still does not stop an `until` from timing out.
constexpr double DEFAULT_UNTIL_TIMEOUT_S = 10.0;

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// A string or a list of strings, as `log_contains` and `active` take.
std::string CheckStrings(const json& value) {
    if (value.is_string()) return {};
    // An empty list is refused: a condition over no strings would hold without testing anything.
    if (value.is_array() && !value.empty()) {
        for (const auto& v : value) {
            if (!v.is_string()) return "expected a string or a list of strings";
        }
        return {};
    }
    return "expected a string or a list of strings";
}

// Expects a value that CheckStrings accepted; the JSON library throws on other shapes. A lone
// string becomes a list of one, so callers need a single loop.
std::vector<std::string> Strings(const json& value) {
    if (value.is_string()) return {value.get<std::string>()};
    return value.get<std::vector<std::string>>();
}

// The store keeps 32-bit ints and floats: a number past them would be wrapped or lost on the way.
bool FitsPreference(const json& number) {
    // Tested first because is_number_integer is also true for unsigned values, and reading a huge
    // one as int64 could turn it negative. For example 3000000000 is compared as unsigned with
    // 2147483647 and refused.
    if (number.is_number_unsigned()) return number.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (number.is_number_integer()) {
        const auto n = number.get<std::int64_t>();
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    // Only the range matters here, not precision: 0.1 passes although a float rounds it, while
    // 1e39 is past the largest float, about 3.4e38, and is refused.
    return std::abs(number.get<double>()) <= std::numeric_limits<float>::max();
}

// Shared by the `set_pref` step and the `pref` condition, so whatever a script may store it may
// also expect. Booleans, nulls and nested values are refused, since the code that uses the values
// handles only numbers and strings.
std::string CheckPrefValues(const json& value) {
    if (!value.is_object() || value.empty()) return "expected an object of keys and values";
    for (const auto& [key, v] : value.items()) {
        if (!v.is_number() && !v.is_string())
            return "value of " + Quote(key) + " must be a number or a string";
        if (v.is_number() && !FitsPreference(v))
            return "value of " + Quote(key) + " is " + v.dump() + ", past a 32-bit int or a float";
    }
    return {};
}

// Appends paths depth first, each parent before its children. Stopping at an inactive object skips
// its whole subtree, which loses nothing because nothing below it can be active in the hierarchy.
void CollectActive(const engine::GameObject& object, std::vector<std::string>& out) {
    if (object.IsDestroyed() || !object.activeInHierarchy()) return;
    out.push_back(object.Path());
    for (std::size_t i = 0; i < object.childCount(); ++i) CollectActive(*object.child(i), out);
}

json PrefsJson(const engine::PreferencesStore& store) {
    json prefs = json::object();
    for (const auto& [key, value] : store.All()) {
        // The visitor keeps each value in its stored type, so an int and a float stay distinct in
        // the JSON. The key is captured as `k = key` because C++17 does not let a lambda capture a
        // structured binding directly.
        std::visit([&, k = key](const auto& v) { prefs[k] = v; }, value);
    }
    return prefs;
}

// Compares only the keys that are expected; others in the store are ignored. The JSON type of the
// expected value picks the getter, so 5 is read with GetInt and 5.0 with GetFloat. Messages take
// the actual value from PrefsJson, which shows it as stored and not as the getter returned it.
std::string EvaluatePref(const engine::PreferencesStore& store, const json& expected) {
    std::string problems;
    for (const auto& [key, want] : expected.items()) {
        std::string problem;
        if (!store.HasKey(key)) {
            problem = key + " is absent, expected " + want.dump();
        } else if (want.is_number_integer()) {
            // A default that is never the wanted value, without overflowing at the ends of int.
            const int have = store.GetInt(key, ~want.get<int>());
            // For a wanted 5 the default is -6, and for 2147483647 it is -2147483648, where adding
            // one would have overflowed.
            if (have != want.get<int>())
                problem = key + " is " + PrefsJson(store)[key].dump() + ", expected " + want.dump();
        } else if (want.is_number()) {
            const float have = store.GetFloat(key, -1e30f);
            // The margin is absolute: with 0.5 expected, 0.500005 passes and 0.5001 does not.
            if (std::abs(have - want.get<float>()) > 1e-5f)
                problem = key + " is " + PrefsJson(store)[key].dump() + ", expected " + want.dump();
        } else {
            // The default is a control character, so a getter that falls back to it cannot pass
            // for an expected empty string.
            if (store.GetString(key, "\x01") != want.get<std::string>())
                problem = key + " is " + PrefsJson(store)[key].dump() + ", expected " + want.dump();
        }
        if (problem.empty()) continue;
        if (!problems.empty()) problems += ", ";
        problems += problem;
    }
    return problems;
}

json ActiveObjects(const engine::World& world) {
    std::vector<std::string> active;
    for (const auto& scene : world.loadedScenes()) {
        if (!scene->isLoaded()) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) CollectActive(*scene->root(i), active);
    }
    return active;
}

json LogLines() {
    json log = json::array();
    for (const auto& line : engine::Log::Lines()) log.push_back(line.text);
    return log;
}

// Writes a dump where the script says, but never through a link nor into a device or FIFO: empty
// when written, else what went wrong.
std::string WriteDumpFile(const std::string& path, const std::string& text) {
    // O_TRUNC is left out on purpose: the file is emptied only after fstat has shown what was
    // opened. O_NONBLOCK keeps the open from hanging on a FIFO that has no reader, and O_NOFOLLOW
    // makes a link as the last part of the path fail with ELOOP.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP) return "cannot write " + path + ": it is a link";
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    struct stat st {};
    std::string problem;
    // The check uses the open descriptor, not the path, so it describes the very file that is
    // written below even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "cannot write " + path + ": it is not a regular file";
    } else if (::ftruncate(fd, 0) != 0) {
        problem = "cannot write " + path + ": " + std::strerror(errno);
    } else {
        // write may take only part of the text, so `done` marks where the next call resumes: if
        // 4096 of 10000 bytes are taken, the next call offers the remaining 5904. An interrupted
        // call is repeated from the same place.
        for (std::size_t done = 0; done < text.size() && problem.empty();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes sets no errno, so EIO stands in for it; treating it as an
            // error also keeps the loop from spinning without progress.
            if (n <= 0) problem = "cannot write " + path + ": " + std::strerror(n < 0 ? errno : EIO);
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return problem;
}

// The lambdas run when a dump is made, not here, so registration needs no attached world. They
// hold the runner by reference and it must stay where it is.
void AddStandardDumpSections(ScriptRunner& runner) {
    runner.AddDumpSection("scene", [&runner] { return runner.world().ActiveScene().name(); });
    runner.AddDumpSection("frame", [&runner] { return runner.world().time().frameCount(); });
    runner.AddDumpSection("time", [&runner] { return runner.world().time().time(); });
    runner.AddDumpSection("timeScale", [&runner] { return runner.world().time().timeScale(); });
    runner.AddDumpSection("prefs", [&runner] { return PrefsJson(runner.world().prefs()); });
    runner.AddDumpSection("active", [&runner] { return ActiveObjects(runner.world()); });
    runner.AddDumpSection("log", LogLines);
}

}  // namespace

// The step functions keep references to `services` and to the clock inside it, so both must
// outlive the runner's use. The clock is fetched during this call and must already be registered,
// while the build list is looked up only when a `load_scene` step is checked.
void AddStandardSteps(ScriptRunner& runner, engine::Services& services) {
    AddStandardDumpSections(runner);
    runner.AddStep("frames", {[](const json& step) -> std::string {
                                  const json& n = step["frames"];
                                  // Zero is allowed and makes a step that finishes in the Tick
                                  // that starts it.
                                  return n.is_number_integer() && n.get<long>() >= 0
                                             ? ""
                                             : "expected a whole number of frames";
                              },
                              nullptr,
                              [&runner](const json& step, std::string&) {
                                  // With 2 wanted and the step started at frame 100, the polls see
                                  // 0, 1 and 2 frames passed and the third lets the script go on,
                                  // so exactly two frames run in between.
                                  return runner.world().time().frameCount() - runner.stepFrame() <
                                         step["frames"].get<std::uint64_t>();
                              }});
    runner.AddStep("seconds",
                   {[](const json& step) -> std::string {
                        const json& s = step["seconds"];
                        return s.is_number() && s.get<double>() >= 0 ? "" : "expected a number of seconds";
                    },
                    nullptr,
                    [&runner](const json& step, std::string&) {
                        const double waited =
                            runner.world().time().realtimeSinceStartup() - runner.stepRealtime();
                        // The small slack absorbs rounding, so 0.9999999999 s counts as a full
                        // second and does not cost another frame.
                        return waited + 1e-9 < step["seconds"].get<double>();
                    }});
    runner.AddStep("until", {[&runner](const json& step) -> std::string {
                                 // The conditions are checked while the script loads, so a
                                 // misspelt one is reported at once and not after a wait.
                                 if (std::string e = runner.CheckConditions(step["until"]); !e.empty())
                                     return e;
                                 if (step.contains("timeout_s") &&
                                     (!step["timeout_s"].is_number() || step["timeout_s"].get<double>() < 0))
                                     return "'timeout_s' must be a number of seconds";
                                 return {};
                             },
                             nullptr,
                             [&runner](const json& step, std::string& failure) {
                                 // Evaluated before the clock is read, so conditions that come
                                 // true on the very poll that reaches the deadline still pass, and
                                 // a timeout of 0 gives them one try.
                                 const std::string differences = runner.Evaluate(step["until"]);
                                 if (differences.empty()) return false;
                                 const double timeout = step.value("timeout_s", DEFAULT_UNTIL_TIMEOUT_S);
                                 const double waited =
                                     runner.world().time().realtimeSinceStartup() - runner.stepRealtime();
                                 if (waited + 1e-9 >= timeout) {
                                     // Carries the differences of this last poll, so the message
                                     // tells what was still wrong when time ran out.
                                     failure =
                                         "not reached within " + json(timeout).dump() + " s: " + differences;
                                 }
                                 // Also reached after a timeout; Tick sees the failure first and
                                 // ends the run.
                                 return true;
                             }});
    runner.AddStep("set_pref", {[](const json& step) { return CheckPrefValues(step["set_pref"]); },
                                [&runner](const json& step) {
                                    engine::PreferencesStore& store = runner.world().prefs();
                                    for (const auto& [key, value] : step["set_pref"].items()) {
                                        // Integers have to be tested first because is_number is
                                        // true for them too. A script picks the stored type by how
                                        // it writes the number: 1 is stored as an int, 1.0 as a
                                        // float.
                                        if (value.is_number_integer()) {
                                            store.SetInt(key, value.get<int>());
                                        } else if (value.is_number()) {
                                            store.SetFloat(key, value.get<float>());
                                        } else {
                                            store.SetString(key, value.get<std::string>());
                                        }
                                    }
                                },
                                nullptr});
    // A string is looked up as a scene name and an integer as a number in the build list. The step
    // has no poll and so does not wait for the scene; a script that depends on it can follow with
    // `until` and the `scene` condition.
    runner.AddStep("load_scene", {[&services](const json& step) -> std::string {
                                      const json& scene = step["load_scene"];
                                      const auto& buildList = services.Get<engine::BuildList>();
                                      if (scene.is_string() && buildList.Find(scene.get<std::string>()))
                                          return {};
                                      if (scene.is_number_integer() && buildList.Find(scene.get<int>()))
                                          return {};
                                      return "no scene " + scene.dump() + " in the build list";
                                  },
                                  [&runner](const json& step) {
                                      const json& scene = step["load_scene"];
                                      if (scene.is_string()) {
                                          runner.world().scenes().LoadScene(scene.get<std::string>());
                                      } else {
                                          runner.world().scenes().LoadScene(scene.get<int>());
                                      }
                                  },
                                  nullptr});
    runner.AddStep(
        "clock_advance",
        {[](const json& step) -> std::string {
             const json& d = step["clock_advance"];
             if (d.is_string() && engine::Clock::ParseDuration(d.get<std::string>())) return {};
             return "expected a duration such as \"24h\", \"90m\" or \"30s\"";
         },
         [&clock = services.Get<engine::Clock>()](const json& step) {
             // The check has parsed the same text, so the result is not empty when it is
             // dereferenced.
             clock.Advance(*engine::Clock::ParseDuration(step["clock_advance"].get<std::string>()));
         },
         nullptr});
    runner.AddStep("clock_set", {[](const json& step) -> std::string {
                                     const json& t = step["clock_set"];
                                     if (t.is_string() && engine::Clock::ParseLocalTime(t.get<std::string>()))
                                         return {};
                                     return "expected a local time such as \"2027-01-05T23:59:00\"";
                                 },
                                 [&clock = services.Get<engine::Clock>()](const json& step) {
                                     // The view points into a temporary string that lives until
                                     // the end of this statement, so it is valid during SetTo but
                                     // must not be kept longer.
                                     clock.SetTo(std::string_view(step["clock_set"].get<std::string>()));
                                 },
                                 nullptr});
    runner.AddStep("dump", {[](const json& step) -> std::string {
                                return step["dump"].is_string() && !step["dump"].get<std::string>().empty()
                                           ? ""
                                           : "expected a file name";
                            },
                            nullptr,
                            // A dump that cannot be written fails the run: its reader would
                            // otherwise take a stale or missing file for this run's state.
                            [&runner](const json& step, std::string& failure) {
                                // The dump is built and written within a single poll, so it shows
                                // the state before the coming frame, including what earlier steps
                                // in the same Tick changed. An empty result leaves `failure` empty
                                // and the script goes on.
                                failure = WriteDumpFile(step["dump"].get<std::string>(),
                                                        runner.Dump().dump(2) + "\n");
                                return false;
                            }});

    runner.AddCondition(
        "scene", {[](const json& v) -> std::string { return v.is_string() ? "" : "expected a scene name"; },
                  [&runner](const json& v) -> std::string {
                      const engine::Scene& scene = runner.world().ActiveScene();
                      const std::string want = v.get<std::string>();
                      // Either the name or the path may match, so a script can use the path where
                      // two scenes share a name. The message shows just the name.
                      if (scene.name() == want || scene.path() == want) return {};
                      return "is " + Quote(scene.name()) + ", expected " + Quote(want);
                  }});
    runner.AddCondition("pref", {CheckPrefValues, [&runner](const json& v) {
                                     return EvaluatePref(runner.world().prefs(), v);
                                 }});
    runner.AddCondition("log_contains", {CheckStrings, [](const json& v) -> std::string {
                                             std::string missing;
                                             // Every text has to be found, though not in the same
                                             // line or in the listed order; the ones not found are
                                             // listed together.
                                             for (const auto& text : Strings(v)) {
                                                 if (engine::Log::Contains(text)) continue;
                                                 missing += (missing.empty() ? "" : ", ") + Quote(text);
                                             }
                                             return missing.empty() ? "" : "no line contains " + missing;
                                         }});
    runner.AddCondition(
        "log_count",
        {[](const json& v) -> std::string {
             if (!v.is_object() || v.empty()) return "expected an object of line texts and counts";
             for (const auto& [text, count] : v.items()) {
                 // Zero is a valid count, which lets a script require that no line contains a
                 // text.
                 if (!count.is_number_unsigned() && !(count.is_number_integer() && count.get<long>() >= 0))
                     return "the count of " + Quote(text) + " must be a whole number";
             }
             return {};
         },
         [](const json& v) -> std::string {
             std::string problems;
             for (const auto& [text, count] : v.items()) {
                 const std::size_t have = engine::Log::Count(text);
                 // The count must match exactly, so one line too many fails just as one too few
                 // does.
                 if (have == count.get<std::size_t>()) continue;
                 problems += (problems.empty() ? "" : ", ") + std::to_string(have) + " lines contain " +
                             Quote(text) + ", expected " + count.dump();
             }
             return problems;
         }});
    runner.AddCondition(
        "time_scale", {[](const json& v) -> std::string { return v.is_number() ? "" : "expected a number"; },
                       [&runner](const json& v) -> std::string {
                           const double have = runner.world().time().timeScale();
                           // Compared with a margin because a decimal such as 0.1 has no exact
                           // binary form.
                           if (std::abs(have - v.get<double>()) < 1e-6) return {};
                           return "is " + std::to_string(have) + ", expected " + v.dump();
                       }});
    // Each path names an object that exists and is (or is not) active in its hierarchy.
    auto activity = [&runner](bool wanted) {
        // The returned function keeps its own copy of `wanted` and refers to the runner itself, so
        // it stays usable after the local `activity` is gone.
        return [&runner, wanted](const json& v) -> std::string {
            std::string problems;
            for (const auto& path : Strings(v)) {
                const engine::GameObject* o = runner.world().Find(path);
                std::string problem;
                // A missing object fails both `active` and `inactive`, so a mistyped path cannot
                // pass as an inactive object.
                if (!o)
                    problem = Quote(path) + " does not exist";
                else if (o->activeInHierarchy() != wanted)
                    problem = Quote(path) + (wanted ? " is inactive" : " is active");
                if (!problem.empty()) problems += (problems.empty() ? "" : ", ") + problem;
            }
            return problems;
        };
    };
    runner.AddCondition("active", {CheckStrings, activity(true)});
    // Not the plain negation of `active`: with a list, each object must be inactive, so one active
    // and one inactive object fail both conditions.
    runner.AddCondition("inactive", {CheckStrings, activity(false)});
}

}  // namespace app
