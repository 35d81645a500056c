// Engine services: wall clock and calendar, shared random generator, resources, application paths,
// libraries opened when first needed.
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SharedLibrary.h"

#include <chrono>
#include <climits>
#include <ctime>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

// ---- Libraries opened later ----

namespace {
struct ZlibApi {
    const char* (*version)() = nullptr;
    bool Bind(SharedLibrary& lib) { return lib.Bind(version, "zlibVersion"); }
};
struct AbsentLibraryApi {
    void (*anything)() = nullptr;
    bool Bind(SharedLibrary& lib) { return lib.Bind(anything, "anything"); }
};
struct AbsentFunctionApi {
    const char* (*version)() = nullptr;
    void (*absent)() = nullptr;
    bool Bind(SharedLibrary& lib) {
        return lib.Bind(version, "zlibVersion") && lib.Bind(absent, "tiletrio_no_such_function");
    }
};
} // namespace

TEST_F(EngineTest, ALibraryOpenedLaterBindsItsFunctionsOrIsMissingOnce) {
    const ZlibApi* zlib = SharedLibrary::Load<ZlibApi>("libz.so.1");
    ASSERT_NE(zlib, nullptr);
    EXPECT_EQ(std::string(zlib->version()).substr(0, 2), "1.");
    EXPECT_EQ(SharedLibrary::Load<ZlibApi>("libz.so.1"), zlib) << "opened and bound once";
    EXPECT_EQ(ErrorCount(), 0);

    EXPECT_EQ(SharedLibrary::Load<AbsentLibraryApi>("libtiletrio-absent.so.0"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "libtiletrio-absent.so.0"));
    EXPECT_EQ(SharedLibrary::Load<AbsentFunctionApi>("libz.so.1"), nullptr)
        << "a library without one of the functions counts as missing";
    EXPECT_TRUE(Logged(LogLevel::Error, "tiletrio_no_such_function"));
    const int errors = ErrorCount();
    EXPECT_EQ(SharedLibrary::Load<AbsentLibraryApi>("libtiletrio-absent.so.0"), nullptr);
    EXPECT_EQ(SharedLibrary::Load<AbsentFunctionApi>("libz.so.1"), nullptr);
    EXPECT_EQ(ErrorCount(), errors) << "said once";
}

// ---- Clock ----

TEST_F(EngineTest, AFixedClockAdvancesWithVirtualTimeAndOnRequest) {
    const int64_t t0 = 1703980800; // 2023-12-31 00:00:00 UTC
    // The second argument is the local offset in seconds. It shifts LocalSeconds by 28800 and
    // leaves both Unix readings at t0.
    Clock::Set(t0, 8 * 3600);
    EXPECT_TRUE(Clock::IsFixed());
    EXPECT_EQ(Clock::UnixSeconds(), t0);
    EXPECT_EQ(Clock::UnixMilliseconds(), t0 * 1000);
    EXPECT_EQ(Clock::LocalSeconds(), t0 + 8 * 3600);
    EXPECT_EQ(Clock::UtcOffsetSeconds(), 8 * 3600);

    // Virtual time drives a fixed clock. The milliseconds keep the half second while UnixSeconds
    // drops it, so 1.5 s in reads as t0 + 1.
    Engine::RunFrames(90); // 1.5 s
    EXPECT_EQ(Clock::UnixMilliseconds(), t0 * 1000 + 1500);
    EXPECT_EQ(Clock::UnixSeconds(), t0 + 1);
    // The total is now 16 h. With the 8 h offset, local time is 24 h past 2023-12-31 00:00, which
    // is Monday (weekday 1) 2024-01-01.
    Engine::Step(16 * 3600 - 1.5);
    Clock::DateTime local = Clock::ToDateTime(Clock::LocalSeconds());
    EXPECT_EQ(local, (Clock::DateTime{2024, 1, 1, 0, 0, 0, 1}))
        << "the local day turned over into the new year";
    // A negative amount moves a fixed clock back, here by one day to local 2023-12-31.
    Clock::Advance(-86400);
    EXPECT_EQ(Clock::ToDateTime(Clock::LocalSeconds()).day, 31);

    Clock::UseSystem();
    auto sys =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // The two clocks are read at different moments, so a second may turn between the readings;
    // hence the tolerance.
    EXPECT_NEAR(static_cast<double>(Clock::UnixSeconds()), static_cast<double>(sys.count()), 2);
    // Advance applies to a fixed clock. On the system clock the call is expected to leave a
    // warning in the log.
    Clock::Advance(100);
    EXPECT_TRUE(Logged(LogLevel::Warning, "Clock::Advance"));
}

TEST_F(EngineTest, TheSystemClockUsesTheLocalOffsetOfTheInstant) {
    std::time_t now = static_cast<std::time_t>(Clock::UnixSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff holds the seconds east of UTC that apply at this instant, daylight saving
    // included.
    EXPECT_EQ(Clock::UtcOffsetSeconds(), local.tm_gmtoff);
    int64_t diff = Clock::LocalSeconds() - Clock::UnixSeconds();
    EXPECT_EQ(diff, local.tm_gmtoff);
    Clock::DateTime d = Clock::ToDateTime(Clock::LocalSeconds());
    // The C library counts years from 1900 and months from 0, while DateTime holds the calendar
    // numbers themselves.
    EXPECT_EQ(d.year, local.tm_year + 1900);
    EXPECT_EQ(d.month, local.tm_mon + 1);
    EXPECT_EQ(d.day, local.tm_mday);
}

// The last DateTime field is the weekday with Sunday as 0, so the epoch is a Thursday, 4. Instants
// before it must round down: -1 is 23:59:59 on the day before, not a negative time on 1970-01-01.
// The table also covers the leap day of 2000 and the missing one of 2100.
TEST_F(EngineTest, CalendarArithmeticMatchesKnownDates) {
    struct Case {
        int64_t seconds;
        Clock::DateTime date;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 4}},
        {-1, {1969, 12, 31, 23, 59, 59, 3}},
        {951782400, {2000, 2, 29, 0, 0, 0, 2}},
        {1709251199, {2024, 2, 29, 23, 59, 59, 4}},
        {1735689599, {2024, 12, 31, 23, 59, 59, 2}},
        {4107542400, {2100, 3, 1, 0, 0, 0, 1}},
        {-2208988800, {1900, 1, 1, 0, 0, 0, 1}},
        {253402300799, {9999, 12, 31, 23, 59, 59, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Clock::ToDateTime(c.seconds), c.date);
        EXPECT_EQ(Clock::FromDateTime(c.date), c.seconds);
    }
    // Against the C library over a spread of instants.
    Random::InitState(7);
    for (int i = 0; i < 2000; ++i) {
        // Widening before the multiplication keeps the product from wrapping at 32 bits. The
        // instants run from -2000000000, in 1906, to about 10.9 billion, in 2314.
        int64_t s = static_cast<int64_t>(Random::NextUInt()) * 3 - 2000000000LL;
        std::time_t t = static_cast<std::time_t>(s);
        std::tm g{};
        gmtime_r(&t, &g);
        Clock::DateTime d = Clock::ToDateTime(s);
        ASSERT_EQ(d, (Clock::DateTime{g.tm_year + 1900, g.tm_mon + 1, g.tm_mday, g.tm_hour, g.tm_min,
                                      g.tm_sec, g.tm_wday}))
            << s;
    }
}

// Out-of-range fields carry into the next larger one, in both directions. Day 0 of March 2024 is
// 29 February, second 60 at 23:59 on 31 January is 1 February, and month -11 of 2024 lies twelve
// months before its January, giving January 2023. The weekday is worked out from the resulting
// date.
TEST_F(EngineTest, CalendarFieldsCarryOver) {
    struct Case {
        int y, mo, d, h, mi, s;
        Clock::DateTime expect;
    };
    const Case cases[] = {
        {2023, 13, 1, 0, 0, 0, {2024, 1, 1, 0, 0, 0, 1}},
        {2024, 3, 0, 0, 0, 0, {2024, 2, 29, 0, 0, 0, 4}},
        {2024, 1, 31, 23, 59, 60, {2024, 2, 1, 0, 0, 0, 4}},
        {2024, 0, 1, 0, 0, 0, {2023, 12, 1, 0, 0, 0, 5}},
        {2024, 1, 1, -1, 0, 0, {2023, 12, 31, 23, 0, 0, 0}},
        {2024, -11, 1, 0, 0, 0, {2023, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        EXPECT_EQ(Clock::ToDateTime(Clock::FromDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s)), c.expect);
    }
    EXPECT_EQ(Clock::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(Clock::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(Clock::DaysInMonth(2000, 2), 29);
    // The month carries here too: month 13 of 2023 is January 2024, with 31 days.
    EXPECT_EQ(Clock::DaysInMonth(2023, 13), 31);
}

TEST_F(EngineTest, InitResetsAFixedClock) {
    // A fixed clock must not outlast the next engine start, or a later run would begin at an
    // instant it did not choose.
    Clock::Set(1000, 0);
    Start();
    EXPECT_FALSE(Clock::IsFixed());
}

// ---- Random ----

TEST_F(EngineTest, RandomIsDeterministicForASeed) {
    // Mixing the whole-number, unit and float draws checks that all three follow from the seed.
    // Whole numbers below 1000 fit a float exactly, so one vector can hold them all.
    auto draw = [](uint32_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
            out.push_back(Random::value());
            out.push_back(Random::Range(-5.0f, 5.0f));
        }
        return out;
    };
    auto a = draw(42), b = draw(42), c = draw(43);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The draws above run left to right, so 43 is the last seed set.
    EXPECT_EQ(Random::seed(), 43u);

    // The engine seed makes whole runs reproducible.
    EngineOptions o;
    o.seed = 99;
    Start(o);
    // With 2^30 possible values, equal first draws after the two starts are very unlikely unless
    // the second start seeds the generator again.
    int first = Random::Range(0, 1 << 30);
    Start(o);
    EXPECT_EQ(Random::Range(0, 1 << 30), first);
}

TEST_F(EngineTest, RandomRangesStayInBounds) {
    struct Case {
        int lo, hi;
    };
    // The upper bound of a whole-number range is excluded. An empty or reversed range such as 5..5
    // or 5..4 gives the lower bound. INT_MIN..INT_MAX spans 4294967295 values, more than an int
    // can count.
    for (Case c : {Case{0, 1}, Case{5, 5}, Case{5, 4}, Case{-10, -7}, Case{INT_MIN, INT_MAX}, Case{0, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            int v = Random::Range(c.lo, c.hi);
            if (c.hi <= c.lo) {
                ASSERT_EQ(v, c.lo);
            } else {
                ASSERT_GE(v, c.lo);
                ASSERT_LT(v, c.hi);
            }
            seen.insert(v);
        }
        // The subtraction is done in 64 bits because the full int range would overflow. Just the
        // spans of up to three values are checked for completeness: for -10..-7 the draws must hit
        // -10, -9 and -8.
        if (c.hi - static_cast<int64_t>(c.lo) <= 3 && c.hi > c.lo) {
            EXPECT_EQ(static_cast<int64_t>(seen.size()), c.hi - static_cast<int64_t>(c.lo))
                << "every value occurs";
        }
    }
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i)
        counts[Random::Range(0, 3)]++;
    // For a uniform draw the standard deviation of a count is about 82, so 600 allows more than
    // seven of them and still catches a real bias.
    for (int n : counts)
        EXPECT_NEAR(n, 10000, 600);
    for (int i = 0; i < 3000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Unlike whole-number ranges, float ranges may return their upper bound.
        float f = Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

// ---- Resources ----

class ResourcesTest : public EngineTest {
  public:
    // The base set-up comes first because the asset folder is placed under root. The files exist
    // before the resource root is set.
    void SetUp() override {
        EngineTest::SetUp();
        assets = root + "/assets";
        fs::create_directories(assets + "/UI/Menu");
        Write("UI/Menu/GameBoard.json", "{\"board\":1}");
        Write("Text/Hello.txt", "hello");
        Write("Text/Hello.json", "not chosen");
        // The explicit length keeps the leading zero byte; built from the plain literal, the
        // string would end there and be empty.
        Write("Data.bytes", std::string("\0\x01", 2));
        Write("Exact", "no extension");
        Resources::SetRoot(assets);
    }
    // The temporary stream closes at the end of the statement, so a load on the next line sees the
    // whole content. Binary mode writes the bytes unchanged.
    void Write(const std::string& rel, const std::string& content) {
        fs::create_directories(fs::path(assets + "/" + rel).parent_path());
        std::ofstream(assets + "/" + rel, std::ios::binary) << content;
    }
    std::string assets;
};

TEST_F(ResourcesTest, LoadTextFindsTheFileByPathWithoutExtension) {
    struct Case {
        const char* path;
        std::optional<std::string> expect;
    };
    // A path that names its extension selects that very file, and one without an extension also
    // matches a file that has none. A failed lookup gives nullopt, which differs from an empty
    // text.
    const Case cases[] = {
        {"UI/Menu/GameBoard", "{\"board\":1}"},
        {"Text/Hello", "hello"}, // .txt before .json
        {"Text/Hello.json", "not chosen"},
        {"Data", std::string("\0\x01", 2)},
        {"Exact", "no extension"},
        {"UI/Menu", std::nullopt}, // a folder is not a resource
        {"UI/Menu/Missing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Resources::LoadText(c.path), c.expect);
    }
    EXPECT_TRUE(Logged(LogLevel::Warning, "'UI/Menu/Missing' not found under '" + assets + "'"));
}

TEST_F(ResourcesTest, PathsLeavingTheRootAreRefused) {
    // The file really exists one level above the resource root, so an empty result below comes
    // from the refusal and not from a missing file.
    Write("../outside.txt", "secret");
    // The second path enters a real folder before climbing out, so looking at the first segment
    // alone would not catch it.
    for (const char* p : {"../outside", "UI/../../outside", "/etc/passwd", ""}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Resources::LoadText(p), std::nullopt);
    }
    EXPECT_TRUE(Logged(LogLevel::Error, "refused path '../outside'"));
    EXPECT_EQ(Resources::FindFile("../outside", {".txt"}), std::nullopt);
}

TEST_F(ResourcesTest, LoadedTextIsCachedUntilUnloadButMissesAreNot) {
    EXPECT_EQ(Resources::LoadText("Text/Hello"), "hello");
    EXPECT_EQ(Resources::LoadText("Late"), std::nullopt);
    // Both files change after the first lookups. The cached text stays "hello" until UnloadAll,
    // while the earlier miss for Late does not hide the new file.
    Write("Text/Hello.txt", "changed");
    Write("Late.txt", "arrived");
    EXPECT_EQ(Resources::LoadText("Text/Hello"), "hello");
    EXPECT_EQ(Resources::LoadText("Late"), "arrived");
    Resources::UnloadAll();
    EXPECT_EQ(Resources::LoadText("Text/Hello"), "changed");
}

// ---- application ----

TEST_F(EngineTest, ApplicationPathsComeFromTheOptions) {
    EXPECT_EQ(Application::persistentDataPath(), dataDir);
    EXPECT_TRUE(fs::is_directory(dataDir)) << "created at Init";
    EXPECT_TRUE(Application::isHeadless());
    EngineOptions o;
    o.resourcesDir = root + "/baked";
    Start(o);
    EXPECT_EQ(Application::resourcesPath(), root + "/baked");
    EXPECT_EQ(Application::streamingAssetsPath(), root + "/baked");

    // setenv may invalidate the pointer from getenv, so the value is copied first. Afterwards the
    // pointer just tells whether the variable was set.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string saved = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", "/srv/xdg", 1);
    EXPECT_EQ(Application::DefaultDataPath(), "/srv/xdg/tiletrio");
    // DefaultDataPath reads the variable at the time of the call, so it can be changed between two
    // checks.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_NE(Application::DefaultDataPath(), "relative/tiletrio") << "a relative XDG value is ignored";
    // An unset variable is removed again instead of being set to an empty string, which other code
    // could tell apart.
    if (xdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
