/*
 * Tests the device layer: the stored device id, the choice of data folder, atomic file writes,
 * time parsing, the settable clock, local calendar days and the seeded random generator.
 * PlatformTest gives each test a temporary folder, a Clock and a Device that is not yet open, and
 * empties the shared log so that lines can be counted. Environment variables and the time zone
 * belong to the whole process, so ScopedEnv and ScopedTimeZone change them for a scope and put
 * them back at its end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "tests/support/RunGame.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::Clock;
using engine::Device;
using engine::LocalDate;
using engine::Log;
using engine::LogLevel;
using engine::Random;

namespace {

using testing_support::ReadFile;

// Counts since the last Log::Clear. Quiet mode does not stop lines from being recorded, which the
// counting tests depend on.
std::size_t LinesAt(LogLevel level) {
    std::size_t n = 0;
    for (const auto& line : Log::Lines()) n += line.level == level ? 1 : 0;
    return n;
}

// Sets (or with nullopt unsets) one environment variable for a scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the guard; the callers pass
    // string literals.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        // The old value is copied before the variable is changed, because setenv and unsetenv may
        // invalidate what getenv returned.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() { Restore(); }
    // May run more than once: ScopedTimeZone calls it early and the destructor then repeats it
    // with the same result.
    void Restore() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            // A variable that did not exist is removed again and not left empty, since the two are
            // different states.
            unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Switches the local time zone for one test (POSIX rules, so no zone database is needed).
class ScopedTimeZone {
public:
    // The member is built before the constructor body runs, so TZ is already set when tzset reads
    // it.
    explicit ScopedTimeZone(const char* zone) : m_tz("TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        // Members are destroyed only after this body, so without the explicit Restore the tzset
        // below would read the test's zone again and leave it in force.
        m_tz.Restore();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    ScopedEnv m_tz;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Log::Clear();
    }
    void TearDown() override { Log::SetQuiet(false); }

    // Must stay above dir, which is initialised from it in declaration order.
    testing_support::TempDir temp;
    const fs::path dir = temp.path();
    Clock clock;
    Device device;
};

TEST_F(PlatformTest, DeviceIdIsMadeOnceAndKept) {
    device.Open(dir, clock);
    const std::string id = device.DeviceId();
    EXPECT_TRUE(Device::IsUuid(id)) << id;
    // A UUID is written in groups of 8-4-4-4-12 digits. The third group starts at index 8 + 1 + 4
    // + 1 = 14 and the fourth at 14 + 4 + 1 = 19.
    EXPECT_EQ(id[14], '4');                                          // version 4
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);  // RFC 4122 variant
    EXPECT_EQ(ReadFile(dir / "device_id"), id + "\n");
    EXPECT_EQ(LinesAt(LogLevel::Info), 1u);

    // The second Open finds the file written by the first and must take the id from it.
    device.Open(dir, clock);
    EXPECT_EQ(device.DeviceId(), id);
    EXPECT_EQ(LinesAt(LogLevel::Error), 0u);
}

// The old file is kept aside: it may be the only record of the id the player's saves carry.
TEST_F(PlatformTest, MalformedDeviceIdFileIsMovedAsideAndReplaced) {
    // Frame time stands still without ticks, so the second in the moved file's name is exactly the
    // one set below.
    clock.UseFrameTime(true);
    // An empty file, a wrong length, 36 characters without hyphens, and the right shape with a
    // last character that is not a hex digit.
    for (const char* text :
         {"", "not-a-uuid", "0123456789abcdef0123456789abcdef0123", "01234567-89ab-4def-8123-456789abcdeg"}) {
        SCOPED_TRACE(text);
        { std::ofstream(dir / "device_id") << text; }
        Log::Clear();
        ASSERT_TRUE(clock.SetTo(std::int64_t{1766462400000}));
        // Every case uses the same second, so the name has to be free again before the next file
        // is moved to it.
        fs::remove(dir / "device_id.corrupt-1766462400");
        device.Open(dir, clock);
        const std::string id = device.DeviceId();
        EXPECT_TRUE(Device::IsUuid(id));
        EXPECT_EQ(ReadFile(dir / "device_id"), id + "\n");
        EXPECT_EQ(ReadFile(dir / "device_id.corrupt-1766462400"), text);
        EXPECT_EQ(LinesAt(LogLevel::Error), 1u);
    }
    // An id written by hand with surrounding white space is still the id.
    { std::ofstream(dir / "device_id") << "  01234567-89AB-4DEF-8123-456789ABCDEF\r\n"; }
    // Only the white space goes; the letters keep the case they were written in.
    device.Open(dir, clock);
    EXPECT_EQ(device.DeviceId(), "01234567-89AB-4DEF-8123-456789ABCDEF");
}

TEST_F(PlatformTest, NewUuidsDiffer) {
    std::set<std::string> ids;
    // A set drops duplicates, so its size reaches 100 only if all the ids differ.
    for (int i = 0; i < 100; ++i) ids.insert(Device::NewUuid());
    EXPECT_EQ(ids.size(), 100u);
}

TEST_F(PlatformTest, HeadlessOpenUrlOnlyLogs) {
    device.SetHeadless(true);
    EXPECT_TRUE(device.OpenURL("https://example.com/privacy"));
    EXPECT_TRUE(Log::Contains("Open URL: https://example.com/privacy"));
}

TEST_F(PlatformTest, DataDirIsCreatedPrivateAndFollowsPrecedence) {
    const fs::path nested = dir / "a" / "b";
    const auto resolved = engine::DataDir::Resolve(nested.string());
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, nested);
    // Both levels were missing, and the parent has to be as private as the folder asked for.
    for (const fs::path& created : {dir / "a", nested}) {
        struct stat st {};
        ASSERT_EQ(stat(created.c_str(), &st), 0);
        // The mask removes the file type bits and leaves the permissions: all for the owner, none
        // for others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << created;
    }

    const fs::path fromEnv = dir / "env";
    setenv("TRICKSTEP_DATA_DIR", fromEnv.c_str(), 1);
    EXPECT_EQ(engine::DataDir::Resolve(), fromEnv);
    EXPECT_EQ(engine::DataDir::Resolve(nested.string()), nested);  // --data-dir wins
    unsetenv("TRICKSTEP_DATA_DIR");

    std::ofstream(dir / "file") << "x";
    // A plain file stands where a parent folder would have to be, so the folder cannot be made.
    // The caller gets nullopt, and the one error line names the obstacle.
    EXPECT_EQ(engine::DataDir::Resolve((dir / "file" / "sub").string()), std::nullopt);
    EXPECT_EQ(LinesAt(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains((dir / "file").string()));
}

// An XDG_DATA_HOME that is empty or relative counts as unset: the saves go under $HOME, never at
// the root of the file system or under the working folder.
TEST_F(PlatformTest, AnEmptyOrRelativeXdgDataHomeCountsAsUnset) {
    // Pointing HOME into the temporary folder keeps the fallback cases out of the real home
    // folder.
    const ScopedEnv home("HOME", (dir / "home").string());
    // This variable would otherwise decide the folder before XDG_DATA_HOME is considered.
    const ScopedEnv noDataDir("TRICKSTEP_DATA_DIR", std::nullopt);
    const fs::path underHome = dir / "home" / ".local/share/trickstep/trickstep";
    const std::pair<std::optional<std::string>, fs::path> cases[] = {
        {"", underHome},
        {"relative/data", underHome},
        {".", underHome},
        {std::nullopt, underHome},
        {(dir / "xdg").string(), dir / "xdg/trickstep/trickstep"},
    };
    for (const auto& [xdg, expected] : cases) {
        SCOPED_TRACE(xdg.value_or("unset"));
        const ScopedEnv setting("XDG_DATA_HOME", xdg);
        const auto resolved = engine::DataDir::Resolve();
        ASSERT_TRUE(resolved);
        // equivalent compares the folders themselves and not their spelling, and it needs them to
        // exist, so this also shows that Resolve created the folder.
        EXPECT_TRUE(fs::equivalent(*resolved, expected)) << *resolved;
    }
}

TEST_F(PlatformTest, AtomicWriteLeavesNoTemporaryBehind) {
    std::string error;
    ASSERT_TRUE(engine::DataDir::WriteAtomically(dir / "f", "one", &error)) << error;
    ASSERT_TRUE(engine::DataDir::WriteAtomically(dir / "f", "two", &error)) << error;
    EXPECT_EQ(ReadFile(dir / "f"), "two");
    // A missing parent folder is not created; the write fails and the message names the folder.
    EXPECT_FALSE(engine::DataDir::WriteAtomically(dir / "missing" / "f", "x", &error));
    EXPECT_NE(error.find((dir / "missing").string()), std::string::npos) << error;
    // One entry, f itself, shows that neither the two good writes nor the failed one left anything
    // else, whatever a temporary file would be called.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PlatformTest, ParseDurationTable) {
    // Parts of number and unit are added up, so 1h30m is 60 + 30 = 90 minutes, and one leading
    // minus applies to the whole. 1500ms shows that ms is read as one unit and not as m followed
    // by s. A number without a unit, a unit without a number, fractions, spaces and a plus sign
    // are refused. 2932896 days is the largest whole number of days accepted, and a number too
    // long for any integer gives nullopt and does not wrap.
    const std::vector<std::pair<const char*, std::optional<std::chrono::milliseconds>>> cases = {
        {"24h", 24h},
        {"90m", 90min},
        {"30s", 30s},
        {"2d", 48h},
        {"1500ms", 1500ms},
        {"0s", 0ms},
        {"1h30m", 90min},
        {"1d1ms", 24h + 1ms},
        {"-1h", -1h},
        {"2932896d", std::chrono::milliseconds(2932896LL * 86400000)},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"24", std::nullopt},
        {"h", std::nullopt},
        {"ms", std::nullopt},
        {"24x", std::nullopt},
        {"1.5h", std::nullopt},
        {"24 h", std::nullopt},
        {" 24h", std::nullopt},
        {"24h ", std::nullopt},
        {"1hh", std::nullopt},
        {"+1h", std::nullopt},
        {"--1h", std::nullopt},
        {"2932897d", std::nullopt},  // beyond the clock's whole range
        {"99999999999999999999999d", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Clock::ParseDuration(text), expected) << '"' << text << '"';
    }
}

TEST_F(PlatformTest, ParseLocalTimeTable) {
    ScopedTimeZone zone("XST-9");  // nine hours ahead of UTC, no summer time
    constexpr std::int64_t JAN_5_2027_UTC = 1799107200;
    // UTC is local time minus nine hours here, so 1970-01-01T09:00:00 gives 0. 23:59:00 is 23 *
    // 3600 + 59 * 60 = 86340 seconds into the day. Either T or a space may separate date and time,
    // and fields have a fixed width. Dates that do not exist are refused and not rolled over, as
    // mktime would turn 29 February 2023 into 1 March.
    const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
        {"2027-01-05T00:00:00", (JAN_5_2027_UTC - 9 * 3600) * 1000},
        {"2027-01-05T23:59:00", (JAN_5_2027_UTC + 86340 - 9 * 3600) * 1000},
        {"2027-01-05 23:59:00", (JAN_5_2027_UTC + 86340 - 9 * 3600) * 1000},
        {"2024-02-29T12:00:00", 1709175600000},
        {"1970-01-01T09:00:00", 0},
        {"2023-02-29T00:00:00", std::nullopt},
        {"2027-13-01T00:00:00", std::nullopt},
        {"2027-04-31T00:00:00", std::nullopt},
        {"2027-01-05T24:00:00", std::nullopt},
        {"2027-01-05T23:60:00", std::nullopt},
        {"2027-01-05", std::nullopt},
        {"2027-1-5T01:02:03", std::nullopt},
        {"2027-01-05T23:59:00Z", std::nullopt},
        {"2027/01/05T23:59:00", std::nullopt},
        {"1970-01-01T08:59:59", std::nullopt},  // before the epoch in this zone
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Clock::ParseLocalTime(text), expected) << text;
    }
}

TEST_F(PlatformTest, ClockSetAdvanceAndFrameTime) {
    clock.UseFrameTime(true);
    ASSERT_TRUE(clock.SetTo(std::int64_t{1799107200000}));
    EXPECT_EQ(clock.NowUnixMs(), 1799107200000);
    EXPECT_EQ(clock.NowUnixSeconds(), 1799107200);

    ASSERT_TRUE(clock.Advance(24h));
    EXPECT_EQ(clock.NowUnixMs(), 1799107200000 + 86400000);
    ASSERT_TRUE(clock.Advance(-1500ms));
    EXPECT_EQ(clock.NowUnixMs(), 1799107200000 + 86400000 - 1500);

    // Frame time moves only by ticks; sixty 1/60 s ticks are exactly a second.
    const std::int64_t start = clock.NowUnixMs();
    // One tick is 16.67 ms. Dropping the fraction each time would give 3 * 16 = 48 and not 50, so
    // the clock has to carry it.
    for (int i = 0; i < 3; ++i) clock.Tick(1.0 / 60.0);
    EXPECT_EQ(clock.NowUnixMs() - start, 50);
    // Brings the total to 216000 ticks, an hour at 60 per second, where small rounding errors
    // would have added up.
    for (int i = 3; i < 60 * 3600; ++i) clock.Tick(1.0 / 60.0);
    EXPECT_EQ(clock.NowUnixMs() - start, 3600 * 1000);

    // Refused requests leave the clock where it was.
    const std::int64_t before = clock.NowUnixMs();
    EXPECT_FALSE(clock.SetTo(std::int64_t{-1}));
    EXPECT_FALSE(clock.SetTo(Clock::MAX_UNIX_MS + 1));
    EXPECT_FALSE(clock.SetTo("2027-02-30T00:00:00"));
    EXPECT_FALSE(clock.SetTo("tomorrow"));
    // Going back before + 1 milliseconds would land at -1, just below the epoch.
    EXPECT_FALSE(clock.Advance(-std::chrono::milliseconds(before + 1)));
    // The clock is already past zero, so adding the whole range goes over the upper end.
    EXPECT_FALSE(clock.Advance(std::chrono::milliseconds(Clock::MAX_UNIX_MS)));
    EXPECT_EQ(clock.NowUnixMs(), before);

    // Back on the system clock it carries on from the same instant and then runs with real time.
    clock.UseFrameTime(false);
    EXPECT_NEAR(static_cast<double>(clock.NowUnixMs()), static_cast<double>(before), 50.0);
    // On the system clock ticks are ignored; had this one counted, the time would be 10000 ms
    // ahead, far outside the 50 ms allowed for the test's own running time.
    clock.Tick(10.0);
    EXPECT_NEAR(static_cast<double>(clock.NowUnixMs()), static_cast<double>(before), 50.0);
}

TEST_F(PlatformTest, SystemClockHonoursSetAndAdvance) {
    const auto system = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
    EXPECT_NEAR(static_cast<double>(clock.NowUnixMs()), static_cast<double>(system()), 50.0);
    ASSERT_TRUE(clock.SetTo("2027-01-05T23:59:00"));
    // The machine's own time zone applies here, so the expected instant is parsed from the same
    // text and not written as a number.
    const std::int64_t set = *Clock::ParseLocalTime("2027-01-05T23:59:00");
    EXPECT_NEAR(static_cast<double>(clock.NowUnixMs()), static_cast<double>(set), 50.0);
    EXPECT_EQ(Clock::LocalDateOf(clock.NowUnixSeconds()), (LocalDate{2027, 1, 5}));
    ASSERT_TRUE(clock.Advance(*Clock::ParseDuration("24h")));
    EXPECT_EQ(Clock::LocalDateOf(clock.NowUnixSeconds()), (LocalDate{2027, 1, 6}));
}

TEST_F(PlatformTest, LocalDaysTurnAtLocalMidnight) {
    // Offsets on both sides of UTC, one with summer time and one that is not a whole hour, so that
    // a day taken from UTC or from whole hours would fail. In POSIX notation a minus sign means
    // ahead of UTC.
    for (const char* zoneName : {"UTC0", "XST-9", "PST8PDT,M3.2.0,M11.1.0", "NPT-5:45"}) {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        // ParseLocalTime answers in milliseconds while the day functions take seconds.
        const std::int64_t lastSecond = *Clock::ParseLocalTime("2027-01-05T23:59:59") / 1000;
        const std::int64_t firstSecond = *Clock::ParseLocalTime("2027-01-05T00:00:00") / 1000;
        EXPECT_EQ(Clock::LocalDateOf(lastSecond), (LocalDate{2027, 1, 5}));
        EXPECT_EQ(Clock::LocalDateOf(lastSecond + 1), (LocalDate{2027, 1, 6}));
        EXPECT_EQ(Clock::LocalDateOf(firstSecond - 1), (LocalDate{2027, 1, 4}));
        EXPECT_TRUE(Clock::SameLocalDay(firstSecond, lastSecond));
        EXPECT_FALSE(Clock::SameLocalDay(lastSecond, lastSecond + 1));
        EXPECT_FALSE(Clock::SameLocalDay(firstSecond - 1, firstSecond));
        EXPECT_FALSE(Clock::SameLocalDay(firstSecond, firstSecond + 86400));
        // At midnight itself the next day is a full day ahead, while StartOfLocalDay further down
        // answers that same midnight.
        EXPECT_EQ(Clock::StartOfNextLocalDay(firstSecond), lastSecond + 1);
        EXPECT_EQ(Clock::StartOfNextLocalDay(lastSecond), lastSecond + 1);
        EXPECT_EQ(Clock::StartOfLocalDay(lastSecond), firstSecond);
        EXPECT_EQ(Clock::StartOfLocalDay(firstSecond), firstSecond);
        EXPECT_EQ(Clock::StartOfLocalDay(firstSecond - 1), firstSecond - 86400);
        // New year's eve rolls the year.
        const std::int64_t newYear = *Clock::ParseLocalTime("2027-01-01T00:00:00") / 1000;
        EXPECT_EQ(Clock::LocalDateOf(newYear - 1), (LocalDate{2026, 12, 31}));
    }
    // The day summer time starts has 23 hours, and it is still one day.
    ScopedTimeZone zone("PST8PDT,M3.2.0,M11.1.0");
    // M3.2.0 is the second Sunday of March, the 14th in 2027. Adding a fixed 86400 seconds to its
    // midnight would land at 01:00 on the 15th.
    const std::int64_t dayStart = *Clock::ParseLocalTime("2027-03-14T00:00:00") / 1000;
    EXPECT_EQ(Clock::StartOfNextLocalDay(dayStart) - dayStart, 23 * 3600);
    EXPECT_EQ(Clock::StartOfLocalDay(dayStart + 23 * 3600 - 1), dayStart);
    EXPECT_TRUE(Clock::SameLocalDay(dayStart, dayStart + 23 * 3600 - 1));
    EXPECT_FALSE(Clock::SameLocalDay(dayStart, dayStart + 23 * 3600));
}

TEST_F(PlatformTest, RandomIsDeterministicForASeed) {
    Random random(clock);
    // The raw engine is the standard's mt19937: its 10000th draw from the default seed is fixed.
    random.Seed(5489);
    // Makes 9999 draws, so the next one is the 10000th.
    for (int i = 1; i < 10000; ++i) random.NextUInt();
    EXPECT_EQ(random.NextUInt(), 4123659995u);

    // Our own mapping on top, pinned so every platform plays the same game for a seed.
    random.Seed(20270105);
    EXPECT_EQ(random.CurrentSeed(), 20270105u);
    std::vector<int> dice;
    for (int i = 0; i < 6; ++i) dice.push_back(random.Range(0, 6));
    // All the pinned numbers come from one stream in this order, so a change in how many draws a
    // call uses also shifts the results after it.
    EXPECT_EQ(dice, (std::vector<int>{3, 0, 0, 2, 5, 2}));
    // The divisor is 2^24 - 1. Both numbers fit a float exactly, so the comparison can be exact.
    EXPECT_EQ(random.Value(), 13527920.0f / 16777215.0f);
    EXPECT_EQ(random.Range(-1000, 1000), 95);

    random.Seed(7);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) first.push_back(random.Range(-3.5f, 8.25f));
    random.Seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(random.Range(-3.5f, 8.25f), first[static_cast<std::size_t>(i)]);
}

TEST_F(PlatformTest, RandomRangesStayInBounds) {
    Random random(clock);
    random.Seed(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The upper bound is left out for integers, so -2 to 3 gives five values; with the fixed seed
    // the 2000 draws are the same in every run.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // With equal bounds no value lies below the upper one, and the call answers the bound itself.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 1), 5);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 2^32 - 1, which does not fit an int.
        const int wide = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
        // Reversed float bounds are accepted, and unlike integer ranges either end may come out.
        const float f = random.Range(2.0f, 1.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        // Upper minus lower overflows a float to infinity here, so the result cannot be built from
        // that difference in float.
        const float big = random.Range(-FLT_MAX, FLT_MAX);
        ASSERT_TRUE(std::isfinite(big));
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

}  // namespace
