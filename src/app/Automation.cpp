#include "app/Automation.h"

#include "app/BallSortState.h"
#include "app/Commands.h"
#include "app/DataFolderLock.h"
#include "app/ResourceFolder.h"
#include "app/StartLevel.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/template/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "play/LevelInvariants.h"
#include "play/LevelModule.h"
#include "play/Solver.h"
#include "screens/common/KeyFocus.h"
#include "screens/common/Modules.h"
#include "screens/play/BlockItem.h"
#include "screens/play/GameBoard.h"
#include "screens/startup/MenuScene.h"
#include "storage/CacheFile.h"
#include "ui/Localization.h"
#include "ui/UIStack.h"
#include "json/JToken.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using ScreenModules::Level;

namespace {

constexpr double FRAME = 1.0 / 60.0;
// The automation's finger: it enters at its press and leaves after its release, as a player's does.
constexpr int FINGER = 0;
// A drag's finger moves at most this many design pixels a frame (600 a second, a steady swipe), so
// it crosses the engine's drag threshold within its first two moves.
constexpr float DRAG_STEP = 10;
// Longest drag, design pixels: five screen heights.
constexpr float MAX_DRAG = 5 * 1920;
// Longest `wait` or `monkey` run, seconds of game time.
constexpr double MAX_SECONDS = 24 * 3600;
// Search budget that `solution` hands to the solver when the command names none.
constexpr std::uint64_t SOLUTION_NODES = 2'000'000;

// A command refused: the answer is {"ok":false,"error":what}.
class Refusal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// ---- words ----

std::string Trim(std::string_view text) {
    // The set includes the carriage return, so input with CRLF line ends gives the same commands.
    // Text of nothing but blanks comes back empty.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Splits at runs of spaces and tabs, without any quoting. A path or file name with a space
// therefore falls apart here, which is why commands that take one use the unsplit rest of the line
// instead.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// Accepts the text only when the parse used all of it: "1.5" passes, "1.5s" stops early and is
// refused. from_chars also reads "inf" and "nan", hence the isfinite test. A leading plus sign or
// blank is refused too.
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Like Number for integers: "3.0" stops at the point and gives nothing, and so does a value too
// large for long long, which from_chars reports as an error.
std::optional<long long> Whole(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Gives a duration from 0 to 86400 or throws a Refusal whose text begins with `what`, the
// command's name. The upper bound also keeps the later conversion small: a full day is 5,184,000
// frames.
double Seconds(const std::string& text, const char* what) {
    const auto value = Number(text);
    if (!value || *value < 0 || *value > MAX_SECONDS)
        throw Refusal(std::string(what) + " \"" + text + "\" is not a number of seconds from 0 to " +
                      std::to_string(static_cast<int>(MAX_SECONDS)));
    return *value;
}

// Rounds to one decimal place, halves away from zero: 12.34 becomes 12.3 and 0.25 becomes 0.3.
double Round1(double v) {
    return std::round(v * 10) / 10;
}

// The keys `key NAME` presses, as a player's keyboard would.
const std::pair<const char*, KeyCode> KEYS[] = {{"back", KeyCode::Escape},
                                                {"escape", KeyCode::Escape},
                                                {"up", KeyCode::UpArrow},
                                                {"down", KeyCode::DownArrow},
                                                {"left", KeyCode::LeftArrow},
                                                {"right", KeyCode::RightArrow},
                                                {"enter", KeyCode::Return},
                                                {"space", KeyCode::Space},
                                                {"z", KeyCode::Z},
                                                {"m", KeyCode::M},
                                                {"s", KeyCode::S},
                                                {"p", KeyCode::P},
                                                {"f11", KeyCode::F11}};

// ---- objects and paths ----

std::vector<GameObject*> Children(const GameObject* g) {
    // Returns a copy of the child list in sibling order, inactive children included. The places in
    // object paths are counted in this order.
    std::vector<GameObject*> list;
    Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i)
        list.push_back(t->GetChild(i)->gameObject());
    return list;
}

// Every loaded scene, the persistent one last.
std::vector<Scene*> Scenes() {
    std::vector<Scene*> list;
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        list.push_back(SceneManager::GetSceneAt(i));
    list.push_back(&SceneManager::GetDontDestroyOnLoadScene());
    return list;
}

// Pools the roots of all scenes in one list, so for paths they count as siblings even across
// scenes. If two scenes each have a root "Canvas", the one in the later scene is "Canvas#2".
std::vector<GameObject*> Roots() {
    std::vector<GameObject*> list;
    for (Scene* scene : Scenes())
        for (GameObject* root : scene->GetRootGameObjects())
            list.push_back(root);
    return list;
}

std::vector<GameObject*> Siblings(const GameObject* g) {
    return g->parent() ? Children(g->parent()) : Roots();
}

// Names from the scene root joined by "/"; a name an earlier sibling also has gets "#k", its place
// (from 1) among the siblings of that name, so every path names one object.
std::string PathOf(const GameObject* g) {
    // Climbs from the object to its root and puts each segment in front of what it has so far.
    // Every level scans all siblings, so callers that visit many objects do well to filter before
    // asking for a path.
    std::string path;
    for (; g; g = g->parent()) {
        int same = 0, place = 0;
        for (GameObject* s : Siblings(g)) {
            if (s->name != g->name) continue;
            ++same;
            if (s == g) place = same;
        }
        std::string segment = g->name;
        // The first of a name stays plain and later ones are numbered: three children "Tile" of
        // "Board" are "Board/Tile", "Board/Tile#2" and "Board/Tile#3".
        if (place > 1) segment += "#" + std::to_string(place);
        path = path.empty() ? segment : segment + "/" + path;
    }
    return path;
}

JTokenPtr PathOrNull(const GameObject* g) {
    return g ? JToken::Create(PathOf(g)) : JToken::Create(nullptr);
}

struct Segment {
    std::string name;
    int place = 1; // among the siblings of that name, from 1
};

// Splits at each slash and never returns an empty list: a path without a slash is one segment, and
// a trailing slash adds a segment with an empty name. Resolve relies on this when it reads the
// first segment without a check.
std::vector<Segment> Segments(const std::string& path) {
    std::vector<Segment> list;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        Segment s{path.substr(start, slash == std::string::npos ? std::string::npos : slash - start)};
        // Only a last "#" followed by a whole number of 1 or more is a place. "Tile#3" becomes the
        // name "Tile" with place 3, while "Tile#x" and "Tile#0" keep their full text as the name.
        const size_t hash = s.name.rfind('#');
        if (hash != std::string::npos && hash + 1 < s.name.size())
            if (auto n = Whole(s.name.substr(hash + 1)); n && *n >= 1) {
                s.place = static_cast<int>(*n);
                s.name.resize(hash);
            }
        list.push_back(std::move(s));
        if (slash == std::string::npos) return list;
        start = slash + 1;
    }
}

// The object at segments[i..] below one of `candidates`. The place picks among siblings of one name
// first; when the rest of the path fits only another of them, that one is taken, so a path stays
// good while siblings of its name come and go (the holders of tiles that left the board).
GameObject* Resolve(const std::vector<Segment>& segments, size_t i,
                    const std::vector<GameObject*>& candidates) {
    std::vector<GameObject*> named;
    for (GameObject* g : candidates)
        if (g->name == segments[i].name) named.push_back(g);
    const size_t first = static_cast<size_t>(segments[i].place - 1);
    // Moves the asked-for sibling to the front and keeps the others as fallbacks: place 2 of a, b,
    // c gives the order b, c, a. A place beyond the end leaves the order as it is, so "Tile#5"
    // among three tiles tries the first one first.
    if (first < named.size())
        std::rotate(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(first), named.end());
    for (GameObject* g : named) {
        // On the last segment the first candidate is the answer. Before that, a candidate counts
        // only if the rest of the path resolves below it; otherwise the loop goes on to the next
        // one.
        if (i + 1 == segments.size()) return g;
        if (GameObject* found = Resolve(segments, i + 1, Children(g))) return found;
    }
    return nullptr;
}

GameObject* Resolve(const std::string& path) {
    return Resolve(Segments(path), 0, Roots());
}

// Resolves a path for a command and never returns null: an empty path or one that fits nothing
// becomes a Refusal, which the caller lets through to Handle.
GameObject* Require(const std::string& path) {
    if (path.empty()) throw Refusal("no object path given");
    GameObject* g = Resolve(path);
    if (!g) throw Refusal("no object at \"" + path + "\"");
    return g;
}

// The longest pattern `find` takes.
constexpr size_t MAX_GLOB = 256;

// Glob over whole paths: "*" any run of characters within one name, "**" any run across names, "?"
// one character within a name. One pass over the pattern, each step over the whole text (time is
// pattern length times text length, without recursion): matched[j] says whether the pattern so far
// matches the first j characters.
bool Glob(std::string_view pattern, std::string_view text) {
    std::vector<char> matched(text.size() + 1, 0), next(text.size() + 1, 0);
    matched[0] = 1;
    for (size_t p = 0; p < pattern.size(); ++p) {
        const bool across = pattern.compare(p, 2, "**") == 0;
        std::fill(next.begin(), next.end(), 0);
        if (across || pattern[p] == '*') {
            next[0] = matched[0];
            for (size_t j = 1; j <= text.size(); ++j)
                next[j] = matched[j] || (next[j - 1] && (across || text[j - 1] != '/'));
            if (across) ++p;
        } else {
            for (size_t j = 0; j < text.size(); ++j)
                next[j + 1] = matched[j] && (pattern[p] == '?' ? text[j] != '/' : pattern[p] == text[j]);
        }
        matched.swap(next);
    }
    return matched[text.size()] != 0;
}

// Visits an object before its children. It goes into inactive objects too, so visitors that want
// only what is showing have to test for that themselves.
void Walk(GameObject* g, const std::function<void(GameObject*)>& visit) {
    visit(g);
    for (GameObject* child : Children(g))
        Walk(child, visit);
}

// Design pixels of the 1080 x 1920 screen: origin top-left, y down, as in a screenshot.
Vector2 CanvasToDesign(Vector2 p) {
    // The canvas has its origin at the bottom. With a height of 1920, canvas y 1820 is design y
    // 100.
    return {p.x, Canvas::REFERENCE_HEIGHT - p.y};
}
// The flip is its own inverse, so the formula is the same as above; the two names only keep the
// direction readable at the call.
Vector2 DesignToCanvas(Vector2 p) {
    return {p.x, Canvas::REFERENCE_HEIGHT - p.y};
}

JTokenPtr RectOf(const GameObject* g) {
    const RectTransform* rect = RectTransform::Of(g);
    if (!rect) return JToken::Create(nullptr);
    const Rect r = rect->worldRect();
    // The top edge is y plus height, because canvas y grows upwards. A rect with y 100 and height
    // 50 has its top at 150, which is 1770 from the top of the screen. The array is left, top,
    // width, height.
    const Vector2 topLeft = CanvasToDesign({r.x, r.y + r.height});
    JArrayPtr a = JArray::New();
    a->Add(Round1(topLeft.x));
    a->Add(Round1(topLeft.y));
    a->Add(Round1(r.width));
    a->Add(Round1(r.height));
    return a;
}

// A tap there would be taken: a selectable that is interactable, or another enabled click handler
// (a tile view), under canvas groups that let input through.
bool Interactable(const GameObject* g) {
    // Null and inactive objects are refused before their components are looked at, so callers may
    // pass the result of a lookup directly.
    if (!g || !g->activeInHierarchy()) return false;
    const CanvasGroup::Effect effect = CanvasGroup::EffectOn(g);
    if (!effect.interactable || !effect.blocksRaycasts) return false;
    // When there is a Selectable, its answer is final. A disabled button is not interactable even
    // if another component on the same object handles clicks.
    if (const Selectable* s = g->GetComponent<Selectable>()) return s->IsInteractable();
    for (int i = 0; i < g->componentCount(); ++i) {
        Component* c = g->GetComponentAt(i);
        if (dynamic_cast<IPointerClickHandler*>(c) && ExecuteEventsDetail::Usable(c)) return true;
    }
    return false;
}

// The object counts as inside itself, so a tap that hits the target directly and one that hits a
// child such as its label pass the same test. A null `g` gives false.
bool Inside(const GameObject* g, const GameObject* ancestor) {
    for (; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

// A tap at the centre of the object's rect would reach it: what the raycast hits there is the object
// or lies inside it (not a dialog or its backdrop above it). An object without a rect is not covered.
bool Uncovered(const GameObject* g) {
    const RectTransform* rect = RectTransform::Of(g);
    if (!rect) return true;
    const GameObject* hit = EventSystem::enabled() ? EventSystem::RaycastTop(rect->worldCenter()) : nullptr;
    return hit && Inside(hit, g);
}

// The object's own label, else the first active label below it.
const Text* LabelOf(const GameObject* g) {
    if (const Text* t = g->GetComponent<Text>()) return t;
    return g->GetComponentInChildren<Text>();
}

// The name of what the object's own image draws (a sprite's, a raw image's texture path), or "".
std::string PictureOf(const GameObject* g) {
    if (const Image* image = g->GetComponent<Image>(); image && image->sprite())
        return image->sprite()->name();
    if (const RawImage* raw = g->GetComponent<RawImage>(); raw && raw->texture())
        return raw->texture()->name();
    return "";
}

JObjectPtr Describe(const GameObject* g) {
    JObjectPtr o = JObject::New();
    o->Add("path", PathOf(g));
    o->Add("rect", RectOf(g));
    o->Add("interactable", Interactable(g) && Uncovered(g));
    if (const Text* t = LabelOf(g)) o->Add("text", t->text());
    if (std::string picture = PictureOf(g); !picture.empty()) o->Add("picture", picture);
    return o;
}

// The template path a stack loaded, without the language folder it was resolved in.
std::string TemplatePath(const Template* t) {
    if (!t) return "";
    std::string name = t->name();
    // Tries the current language's folder and then "en/", and strips the first one that fits. An
    // empty prefix is skipped because it would fit every name and end the search before "en/" was
    // tried.
    for (const std::string& prefix : {Localization::CurrentPath(), std::string("en/")})
        if (!prefix.empty() && name.rfind(prefix, 0) == 0) return name.substr(prefix.size());
    return name;
}

// ---- clock ----

std::string LocalText(int64_t localSeconds) {
    // The text has the form ParseLocalTime reads, so a time reported in an answer can be passed
    // back to `clock set`.
    const Clock::DateTime d = Clock::ToDateTime(localSeconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return text;
}

JObjectPtr ClockState() {
    JObjectPtr c = JObject::New();
    c->Add("local", LocalText(Clock::LocalSeconds()));
    c->Add("unix", static_cast<long long>(Clock::UnixSeconds()));
    c->Add("utcOffset", Clock::UtcOffsetSeconds());
    c->Add("fixed", Clock::IsFixed());
    return c;
}

// "YYYY-MM-DDTHH:MM[:SS]" (a space for the T too) as local seconds.
int64_t ClockSetTime(const std::string& text) {
    if (std::optional<int64_t> local = ParseLocalTime(text, false)) return *local;
    throw Refusal("\"" + text + "\" is not a local time of the form 2027-03-01T09:30:00");
}

// ---- the level ----

const char* PlayTypeName(PlayType type) {
    return type == PlayType::DailyChallenge ? "DailyChallenge" : "Normal";
}

bool OnBoard(const LevelModule& level, const BlockData& b) {
    auto floor = level.Play().dicFloorsBlock().find(b.Floor);
    return floor != level.Play().dicFloorsBlock().end() &&
           std::find(floor->second.begin(), floor->second.end(), &b) != floor->second.end();
}

const char* Where(const LevelModule& level, const BlockData& b) {
    if (OnBoard(level, b)) return "board";
    if (level.Play().GetStoreBlockIndex(b) >= 0) return b.IsFlyEnd ? "tray" : "flying";
    return "gone";
}

// ---- the session ----

class Session {
  public:
    explicit Session(FILE* answers) : out(answers) {}

    // Runs one line; false once the session is over (quit).
    bool Handle(const std::string& raw) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') return true;
        JObjectPtr answer;
        bool more = true;
        try {
            answer = Execute(line, more);
        } catch (const Refusal& e) {
            answer = Refused(e.what());
        } catch (const std::exception& e) {
            answer = Refused(std::string("the command failed: ") + e.what());
        }
        Write(answer);
        return more;
    }

    // Answers a last line that ended without a line end: refused, not run.
    void Unterminated(const std::string& line) {
        Write(Refused("the last line \"" + line.substr(0, 80) + "\" has no line end; not run"));
    }

  private:
    void Write(const JObjectPtr& answer) {
        const std::string text = answer->ToString();
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
        std::fflush(out);
    }

    static JObjectPtr Refused(const std::string& why) {
        JObjectPtr a = JObject::New();
        a->Add("ok", false);
        a->Add("error", why);
        return a;
    }
    static JObjectPtr Ok() {
        JObjectPtr a = JObject::New();
        a->Add("ok", true);
        return a;
    }

    JObjectPtr Execute(const std::string& line, bool& more) {
        const size_t cut = line.find_first_of(" \t");
        const std::string command = line.substr(0, cut);
        const std::string rest = cut == std::string::npos ? "" : Trim(line.substr(cut));
        const std::vector<std::string> args = Words(rest);

        if (command == "quit") {
            Expect(args, 0, "quit");
            more = false;
            if (Engine::IsRunning()) Engine::Quit();
            return Ok();
        }
        if (!Engine::IsRunning()) throw Refusal("the game has quit; only quit is accepted");

        if (command == "wait") {
            Expect(args, 1, "wait SECONDS");
            return Frames(static_cast<long long>(std::llround(Seconds(args[0], "wait") * 60)));
        }
        if (command == "frames") {
            Expect(args, 1, "frames N");
            const auto n = Whole(args[0]);
            if (!n || *n < 0 || *n > static_cast<long long>(MAX_SECONDS * 60))
                throw Refusal("frames \"" + args[0] + "\" is not a whole number from 0 to " +
                              std::to_string(static_cast<long long>(MAX_SECONDS * 60)));
            return Frames(*n);
        }
        if (command == "tap") return Tap(rest, args);
        if (command == "drag") return Drag(rest, args);
        if (command == "ballsort") {
            Expect(args, 0, "ballsort");
            JObjectPtr a = Ok();
            AddBallSortState(a);
            return a;
        }
        if (command == "key") {
            Expect(args, 1, "key NAME");
            const KeyCode* key = nullptr;
            std::string names;
            for (const auto& [name, code] : KEYS) {
                names += (names.empty() ? "" : ", ") + std::string(name);
                if (args[0] == name) key = &code;
            }
            if (!key) throw Refusal("unknown key \"" + args[0] + "\"; the keys are: " + names);
            Input::InjectKeyPress(*key);
            Step();
            JObjectPtr a = Ok();
            a->Add("frame", static_cast<long long>(Time::frameCount()));
            GameObject* focus = KeyFocus::Ins ? KeyFocus::Ins->Focused() : nullptr;
            a->Add("focus", focus ? JToken::Create(PathOf(focus)) : JToken::Create(nullptr));
            return a;
        }
        if (command == "find") return Find(rest);
        if (command == "text") {
            GameObject* g = Require(rest);
            const Text* t = LabelOf(g);
            if (!t) throw Refusal("\"" + rest + "\" has no label");
            JObjectPtr a = Ok();
            a->Add("path", PathOf(g));
            a->Add("text", t->text());
            return a;
        }
        if (command == "tiles") {
            Expect(args, 0, "tiles");
            return Tiles();
        }
        if (command == "tray") {
            Expect(args, 0, "tray");
            return TrayState();
        }
        if (command == "screens") {
            Expect(args, 0, "screens");
            return Screens();
        }
        if (command == "state") {
            Expect(args, 0, "state");
            return State();
        }
        if (command == "clock") return ClockCommand(rest, args);
        if (command == "solution") return Solution(args);
        if (command == "monkey") {
            Expect(args, 2, "monkey SECONDS SEED");
            const double seconds = Seconds(args[0], "monkey");
            const auto seed = Whole(args[1]);
            if (!seed || *seed < 0 || *seed > 0xFFFFFFFFll)
                throw Refusal("monkey seed \"" + args[1] + "\" is not a whole number from 0 to 4294967295");
            return Monkey(seconds, static_cast<std::uint32_t>(*seed));
        }
        if (command == "screenshot") {
            if (rest.empty()) throw Refusal("screenshot needs a FILE");
            std::error_code ec;
            if (std::filesystem::is_directory(rest, ec))
                throw Refusal("\"" + rest + "\" is a folder, not a file");
            if (!Renderer::Screenshot(rest))
                throw Refusal("the screenshot could not be written to \"" + rest + "\"");
            JObjectPtr a = Ok();
            a->Add("file", rest);
            a->Add("width", Renderer::REFERENCE_WIDTH);
            a->Add("height", Renderer::REFERENCE_HEIGHT);
            return a;
        }
        if (command == "save") {
            Expect(args, 0, "save");
            if (!Client::IsInited()) throw Refusal("the game has not started; nothing to save");
            Client::Ins->exception.reset();
            if (!Client::Ins->Save())
                throw Refusal("nothing was written: " + (Client::Ins->exception
                                                             ? *Client::Ins->exception
                                                             : CacheFile::LastSaveError()));
            JObjectPtr a = Ok();
            a->Add("file", CacheFile::RootDir() + Client::SAVE_FILE);
            return a;
        }
        throw Refusal("unknown command \"" + command +
                      "\"; the commands are: wait, frames, tap, drag, key, find, text, tiles, tray, screens, "
                      "state, ballsort, clock, solution, monkey, screenshot, save, quit");
    }

    static void Expect(const std::vector<std::string>& args, size_t count, const char* usage) {
        if (args.size() != count) throw Refusal(std::string("usage: ") + usage);
    }

    // One frame on the virtual clock; false when the game quit in it.
    // One frame as a shown one: the layout pass a drawn frame runs (the window's renderer runs it
    // before drawing) follows the step, so rects, raycasts and taps see laid-out screens headless too.
    static bool Step() {
        if (!Engine::IsRunning()) return false;
        Engine::Step(FRAME);
        UiSystem::UpdateLayout();
        // Asked again after the frame, because the game can quit during it. The layout pass still
        // runs for that frame.
        return Engine::IsRunning();
    }

    JObjectPtr Frames(long long count) {
        long long run = 0;
        // The frame in which the game quits is not counted, since Step returns false for it. If
        // that is the last of 60, `run` is 59 and the command is refused. A count of 0 runs
        // nothing and succeeds.
        while (run < count && Step())
            ++run;
        if (!Engine::IsRunning() && run < count)
            throw Refusal("the game quit after " + std::to_string(run) + " of " + std::to_string(count) +
                          " frames");
        JObjectPtr a = Ok();
        a->Add("frames", run);
        a->Add("frame", static_cast<long long>(Time::frameCount()));
        return a;
    }

    // ---- taps ----

    struct TapResult {
        Vector2 design;
        std::string hit;      // the topmost raycast target at the point, "" for none
        std::string received; // the object whose click handler took the tap, "" for none
        bool interactable = false;
        bool onTarget = false; // the hit lies on the target or inside it (read before the frame runs)
    };

    // The pointer goes down and up at `canvas` through the engine's input, as a player's finger; the
    // tap is handled in the one frame run here.
    // `target`, when given, is what the tap was aimed at. The objects hit may be destroyed in the
    // frame the tap runs, so everything about them is read before it.
    TapResult TapAt(Vector2 canvas, const GameObject* target = nullptr) {
        TapResult r;
        r.design = CanvasToDesign(canvas);
        // With the event system off there is no hit to report, but the press and release are still
        // sent and the frame still runs.
        GameObject* hit = EventSystem::enabled() ? EventSystem::RaycastTop(canvas) : nullptr;
        r.onTarget = hit && target && Inside(hit, target);
        if (hit) {
            r.hit = PathOf(hit);
            // The press goes to the first down handler above the hit, else the click handler; the click
            // follows when that is the click handler under the release point.
            GameObject* press = ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit);
            if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
            GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
            if (click && press == click) {
                r.received = PathOf(click);
                r.interactable = Interactable(click);
            }
        }
        Input::OnPointerDown(FINGER, canvas);
        Input::OnPointerUp(FINGER, canvas);
        Step();
        return r;
    }

    static void Report(JObjectPtr& a, const TapResult& r) {
        JArrayPtr at = JArray::New();
        at->Add(Round1(r.design.x));
        at->Add(Round1(r.design.y));
        a->Add("at", at);
        a->Add("hit", r.hit.empty() ? JToken::Create(nullptr) : JToken::Create(r.hit));
        a->Add("received", r.received.empty() ? JToken::Create(nullptr) : JToken::Create(r.received));
        // The field is present only when something received the tap, so a reader should test
        // "received" first.
        if (!r.received.empty()) a->Add("interactable", r.interactable);
    }

    static std::string Point(Vector2 p) {
        char text[64];
        std::snprintf(text, sizeof text, "(%g, %g)", Round1(p.x), Round1(p.y));
        return text;
    }

    JObjectPtr Tap(const std::string& rest, const std::vector<std::string>& args) {
        if (args.size() == 2 && Number(args[0]) && Number(args[1])) {
            const Vector2 design{static_cast<float>(*Number(args[0])), static_cast<float>(*Number(args[1]))};
            if (design.x < 0 || design.x > Renderer::REFERENCE_WIDTH || design.y < 0 ||
                design.y > Renderer::REFERENCE_HEIGHT)
                throw Refusal("the point " + Point(design) + " lies off the 1080 x 1920 screen");
            const TapResult r = TapAt(DesignToCanvas(design));
            JObjectPtr a = Ok();
            Report(a, r);
            return a;
        }
        GameObject* target = Require(rest);
        const RectTransform* rect = RectTransform::Of(target);
        if (!rect) throw Refusal("\"" + rest + "\" has no rect on the screen to tap");
        const std::string path = PathOf(target);
        const Vector2 centre = CanvasToDesign(rect->worldCenter());
        if (!(centre.x >= 0 && centre.x <= Renderer::REFERENCE_WIDTH && centre.y >= 0 &&
              centre.y <= Renderer::REFERENCE_HEIGHT))
            throw Refusal("the centre of " + path + " at " + Point(centre) +
                          " lies off the 1080 x 1920 screen (moving in or out?); no tap made");
        const bool active = target->activeInHierarchy();
        Ref<GameObject> keep(target);
        const TapResult r = TapAt(rect->worldCenter(), target);
        const bool landed = active && r.onTarget;
        JObjectPtr a = JObject::New();
        a->Add("ok", landed);
        if (!landed) {
            std::string why = "the tap on " + path + " at " + Point(r.design);
            if (!active) why = path + " is inactive; " + why;
            why += r.hit.empty() ? " hit nothing that takes taps"
                                 : " landed on " + r.hit + ", which lies above it";
            a->Add("error", why);
        }
        a->Add("target", path);
        Report(a, r);
        return a;
    }

    // ---- drags ----

    // The finger goes down at `from` (canvas units), moves by `by` in steps of at most DRAG_STEP
    // design pixels, one step a frame, and comes up where it stopped: the press frame, one frame a
    // step, the release frame, through the engine's input as a player's finger. As for a player, the
    // drag begins once the finger has gone the engine's drag threshold from the press.
    JObjectPtr DragFrom(Vector2 from, Vector2 by, const GameObject* target) {
        TapResult r;
        r.design = CanvasToDesign(from);
        GameObject* hit = EventSystem::enabled() ? EventSystem::RaycastTop(from) : nullptr;
        r.onTarget = hit && target && Inside(hit, target);
        r.hit = hit ? PathOf(hit) : "";
        // What takes the drag is found from the hit, as the event system finds it; read before the
        // frames run, which may destroy it.
        GameObject* handler = hit ? ExecuteEvents::GetEventHandler<IDragHandler>(hit) : nullptr;
        const std::string received = handler ? PathOf(handler) : "";
        const float length = std::sqrt(by.x * by.x + by.y * by.y);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / DRAG_STEP)));
        long long frames = 0;
        Input::OnPointerDown(FINGER, from);
        if (Step()) ++frames;
        for (int i = 1; i <= steps && Engine::IsRunning(); ++i) {
            Input::OnPointerMove(FINGER, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            if (Step()) ++frames;
        }
        Input::OnPointerUp(FINGER, from + by);
        if (Step()) ++frames;
        JObjectPtr a = Ok();
        JArrayPtr at = JArray::New(), to = JArray::New();
        const Vector2 end = CanvasToDesign(from + by);
        at->Add(Round1(r.design.x));
        at->Add(Round1(r.design.y));
        to->Add(Round1(end.x));
        to->Add(Round1(end.y));
        a->Add("at", at);
        a->Add("to", to);
        a->Add("hit", r.hit.empty() ? JToken::Create(nullptr) : JToken::Create(r.hit));
        a->Add("received", received.empty() ? JToken::Create(nullptr) : JToken::Create(received));
        a->Add("frames", frames);
        if (target) {
            a->Set("ok", r.onTarget);
            a->Add("target", PathOf(target));
            if (!r.onTarget)
                a->Add("error", "the drag on " + PathOf(target) + " at " + Point(r.design) +
                                    (r.hit.empty() ? " pressed nothing that takes input"
                                                   : " pressed " + r.hit + ", which lies above it") +
                                    "; the finger went down, moved and came up all the same");
        }
        return a;
    }

    // drag X Y DX DY (a point) or drag PATH DX DY (the centre of the object's rect); design pixels,
    // y down.
    JObjectPtr Drag(const std::string& rest, const std::vector<std::string>& args) {
        const char* usage = "usage: drag PATH DX DY, or drag X Y DX DY (design pixels, y down)";
        if (args.size() < 3) throw Refusal(usage);
        const auto dx = Number(args[args.size() - 2]), dy = Number(args[args.size() - 1]);
        if (!dx || !dy) throw Refusal(usage);
        const Vector2 by{static_cast<float>(*dx), static_cast<float>(*dy)};
        if (by.x == 0 && by.y == 0) throw Refusal("a drag needs DX or DY other than 0; use tap");
        if (std::sqrt(by.x * by.x + by.y * by.y) > MAX_DRAG)
            throw Refusal("a drag of " + Point(by) + " is longer than " +
                          std::to_string(static_cast<int>(MAX_DRAG)) + " design pixels");
        // The finger may leave the screen on its way, as a player's slides off the edge; it starts
        // on it.
        const Vector2 canvasBy{by.x, -by.y};
        if (args.size() == 4 && Number(args[0]) && Number(args[1])) {
            const Vector2 design{static_cast<float>(*Number(args[0])), static_cast<float>(*Number(args[1]))};
            if (design.x < 0 || design.x > Renderer::REFERENCE_WIDTH || design.y < 0 ||
                design.y > Renderer::REFERENCE_HEIGHT)
                throw Refusal("the point " + Point(design) + " lies off the 1080 x 1920 screen");
            return DragFrom(DesignToCanvas(design), canvasBy, nullptr);
        }
        // The path is what comes before the two distances; it may hold spaces, as names may.
        std::string path = rest;
        for (int word = 0; word < 2; ++word)
            path = Trim(path.substr(0, path.find_last_of(" \t")));
        GameObject* target = Require(path);
        const RectTransform* rect = RectTransform::Of(target);
        if (!rect) throw Refusal("\"" + path + "\" has no rect on the screen to drag");
        if (!target->activeInHierarchy()) throw Refusal(PathOf(target) + " is inactive; nothing to drag");
        return DragFrom(rect->worldCenter(), canvasBy, target);
    }

    // ---- looking ----

    JObjectPtr Find(const std::string& pattern) {
        if (pattern.empty()) throw Refusal("usage: find GLOB");
        if (pattern.size() > MAX_GLOB)
            throw Refusal("the pattern has " + std::to_string(pattern.size()) + " characters; at most " +
                          std::to_string(MAX_GLOB) + " are taken");
        JArrayPtr found = JArray::New();
        for (GameObject* root : Roots())
            Walk(root, [&](GameObject* g) {
                if (g->activeInHierarchy() && Glob(pattern, PathOf(g))) found->Add(Describe(g));
            });
        JObjectPtr a = Ok();
        a->Add("objects", found);
        return a;
    }

    JObjectPtr Tiles() {
        JObjectPtr a = Ok();
        LevelModule* level = Level();
        JArrayPtr list = JArray::New();
        if (!level || !level->CurrentLevelData) {
            a->Add("level", nullptr);
            a->Add("tiles", list);
            return a;
        }
        const auto& tiles = level->Play().listBlockData();
        for (size_t i = 0; i < tiles.size(); ++i) {
            const BlockData& b = *tiles[i];
            JObjectPtr t = JObject::New();
            GameObject* view = b.go.Get();
            t->Add("id", static_cast<int>(i));
            t->Add("path", PathOrNull(view));
            t->Add("kind", static_cast<int>(b.Type));
            t->Add("floor", b.Floor);
            t->Add("x", b.X);
            t->Add("y", b.Y);
            const std::string where = Where(*level, b);
            const bool covered = where == "board" && level->Play().IsBeCovered(10 - b.Floor, b.X, b.Y);
            const BlockItem* item = view ? view->GetComponent<BlockItem>() : nullptr;
            // The view decides what a tap does; without one, the model's rule.
            t->Add("clickable", item ? item->IsCanClick : where == "board" && !covered);
            t->Add("covered", covered);
            t->Add("where", where);
            list->Add(t);
        }
        a->Add("level", level->CurrentLevel);
        a->Add("tiles", list);
        return a;
    }

    JObjectPtr TrayState() {
        JObjectPtr a = Ok();
        LevelModule* level = Level();
        JArrayPtr kinds = JArray::New();
        if (level)
            for (const BlockData* b : level->Play().listStoreBlockData())
                kinds->Add(static_cast<int>(b->Type));
        a->Add("kinds", kinds);
        a->Add("capacity", level ? level->Play().maxStoreNum : 0);
        return a;
    }

    JObjectPtr Screens() {
        JArrayPtr stacks = JArray::New();
        for (GameObject* root : Roots())
            Walk(root, [&](GameObject* g) {
                for (UIStack* stack : g->GetComponents<UIStack>()) {
                    JArrayPtr groups = JArray::New();
                    const auto& pages = stack->Pages();
                    // Pages, and the groups within each page, are listed from the last to the
                    // first, while the templates within a group keep their stored order.
                    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
                        for (auto group = page->Groups.rbegin(); group != page->Groups.rend(); ++group) {
                            // Null and closed groups are left out. A stack with nothing open still
                            // appears, with an empty list, and so does one on an inactive object,
                            // as the walk does not filter.
                            if (!*group || !(*group)->IsOpen()) continue;
                            JArrayPtr templates = JArray::New();
                            for (const UIItem& item : (*group)->Items)
                                templates->Add(TemplatePath(item.Template.get()));
                            groups->Add(templates);
                        }
                    JObjectPtr s = JObject::New();
                    s->Add("stack", PathOf(g));
                    s->Add("groups", groups);
                    stacks->Add(s);
                }
            });
        JObjectPtr a = Ok();
        a->Add("stacks", stacks);
        return a;
    }

    JObjectPtr State() {
        JObjectPtr a = Ok();
        if (Client::IsInited())
            a->Add("save", Client::Ins->BuildSaveDocument());
        else
            a->Add("save", nullptr);
        a->Add("clock", ClockState());
        a->Add("frame", static_cast<long long>(Time::frameCount()));
        a->Add("time", Time::unscaledTime());
        LevelModule* level = Level();
        if (!level || !level->CurrentLevelData) {
            a->Add("level", nullptr);
            return a;
        }
        JObjectPtr l = JObject::New();
        l->Add("number", level->CurrentLevel);
        const PlayType type = level->Play().Type();
        l->Add("playType", PlayTypeName(type));
        l->Add("timer", static_cast<double>(level->Play().LeftOverTime));
        l->Add("timerRunning", level->Play().IsLevelStart());
        l->Add("stars", level->Play().GetStars());
        l->Add("boardTiles", level->Play().BlocksNum());
        l->Add("trayTiles", static_cast<int>(level->Play().listStoreBlockData().size()));
        a->Add("level", l);
        return a;
    }

    JObjectPtr ClockCommand(const std::string& rest, const std::vector<std::string>& args) {
        if (args.empty()) throw Refusal("usage: clock set ISO-8601-LOCAL-TIME, or clock advance SECONDS");
        if (args[0] == "set") {
            const std::string when = Trim(rest.substr(3));
            if (when.empty()) throw Refusal("usage: clock set ISO-8601-LOCAL-TIME");
            const int64_t local = ClockSetTime(when);
            const int offset = Clock::UtcOffsetSeconds();
            Clock::Set(local - offset, offset);
        } else if (args[0] == "advance") {
            if (args.size() != 2) throw Refusal("usage: clock advance SECONDS");
            const auto seconds = Number(args[1]);
            if (!seconds || std::abs(*seconds) > 100.0 * 365 * 86400)
                throw Refusal("clock advance \"" + args[1] + "\" is not a number of seconds");
            // The system clock cannot be moved: fix it where it is first.
            if (!Clock::IsFixed()) Clock::Set(Clock::UnixSeconds(), Clock::UtcOffsetSeconds());
            Clock::Advance(*seconds);
        } else {
            throw Refusal("unknown clock command \"" + args[0] + "\"; use clock set or clock advance");
        }
        JObjectPtr a = Ok();
        a->Add("clock", ClockState());
        return a;
    }

    JObjectPtr Solution(const std::vector<std::string>& args) {
        std::uint64_t budget = SOLUTION_NODES;
        if (args.size() > 1) throw Refusal("usage: solution [NODES]");
        if (args.size() == 1) {
            const auto n = Whole(args[0]);
            if (!n || *n < 1)
                throw Refusal("solution nodes \"" + args[0] + "\" is not a whole number of 1 or more");
            budget = static_cast<std::uint64_t>(*n);
        }
        LevelModule* level = Level();
        if (!level) throw Refusal("the game has no level model");
        const Solver::BoardSolution s = Solver::SolveBoard(*level, budget);
        JObjectPtr a = Ok();
        if (!s.order) {
            a->Add("solution", nullptr);
            a->Add("reason", s.reason);
        } else {
            const auto& tiles = level->Play().listBlockData();
            JArrayPtr paths = JArray::New(), ids = JArray::New();
            for (const BlockData* b : *s.order) {
                paths->Add(PathOrNull(b->go.Get()));
                ids->Add(static_cast<int>(std::find(tiles.begin(), tiles.end(), b) - tiles.begin()));
            }
            a->Add("solution", paths);
            a->Add("ids", ids);
        }
        a->Add("nodes", static_cast<long long>(s.nodes));
        return a;
    }

    // ---- the monkey ----

    // Random taps on active, interactable objects on screen and back-key presses, for `seconds` of
    // game time; the model's invariants after every frame. Stops at the first exception (an error
    // logged by the engine's guards, or one escaping a frame) or broken invariant.
    // The one control that ends the process (the exit dialog's confirmation): a monkey that pressed
    // it would only measure how fast it finds it.
    static bool EndsTheGame(const GameObject* g) {
        // Looks for "OkBtn" exactly two levels below "ExitGameDialog". The test rests on these
        // names and this nesting, so a change to the dialog's layout has to be followed here or
        // the monkey will press the button.
        const GameObject* parent = g->parent();
        const GameObject* dialog = parent ? parent->parent() : nullptr;
        return g->name == "OkBtn" && dialog && dialog->name == "ExitGameDialog";
    }

    // An enabled drag handler on the object itself.
    static bool TakesDrags(const GameObject* g) {
        for (int i = 0; i < g->componentCount(); ++i) {
            Component* c = g->GetComponentAt(i);
            if (dynamic_cast<IDragHandler*>(c) && ExecuteEventsDetail::Usable(c)) return true;
        }
        return false;
    }

    JObjectPtr Monkey(double seconds, std::uint32_t seed) {
        std::mt19937 random(seed);
        const long long frames = std::llround(seconds * 60);
        long long run = 0;
        int taps = 0, keys = 0, drags = 0;
        std::string last = "the start";
        std::string failure;
        std::string logged;
        const int sink = Debug::AddSink([&](LogLevel level, std::string_view line) {
            if (level != LogLevel::Error || !logged.empty()) return;
            if (line.find("threw") != std::string_view::npos ||
                line.find("exception") != std::string_view::npos)
                logged = std::string(line);
        });
        auto check = [&]() {
            if (!logged.empty()) return "exception: " + logged;
            if (LevelModule* level = Level())
                if (auto fault = CheckLevelInvariants(*level)) return "invariant: " + *fault;
            if (std::string fault = BallSortFault(); !fault.empty()) return "ball-sort: " + fault;
            return std::string();
        };
        try {
            while (run < frames && failure.empty()) {
                if (!Engine::IsRunning()) {
                    failure = "the game quit";
                    break;
                }
                // Some actions land in the same frame as the one before (double taps), most a few
                // frames apart, some during flights.
                std::vector<GameObject*> targets;
                for (GameObject* root : Roots())
                    Walk(root, [&](GameObject* g) {
                        if (!Interactable(g) || EndsTheGame(g)) return;
                        const RectTransform* rect = RectTransform::Of(g);
                        if (!rect) return;
                        const Vector2 c = rect->worldCenter();
                        if (c.x >= 0 && c.x <= Canvas::REFERENCE_WIDTH && c.y >= 0 &&
                            c.y <= Canvas::REFERENCE_HEIGHT)
                            targets.push_back(g);
                    });
                // Drags on what takes them (the ball-sort game's touch areas, lists), one action in
                // four: a finger down, moving over frames, up where it stopped; the checks run after
                // every frame of it.
                std::vector<GameObject*> draggable;
                for (GameObject* root : Roots())
                    Walk(root, [&](GameObject* g) {
                        if (!g->activeInHierarchy() || !TakesDrags(g)) return;
                        const Vector2 c =
                            RectTransform::Of(g) ? RectTransform::Of(g)->worldCenter() : Vector2{-1, -1};
                        if (c.x >= 0 && c.x <= Canvas::REFERENCE_WIDTH && c.y >= 0 &&
                            c.y <= Canvas::REFERENCE_HEIGHT)
                            draggable.push_back(g);
                    });
                if (!draggable.empty() && random() % 4 == 0) {
                    GameObject* g = draggable[random() % draggable.size()];
                    const Vector2 from = RectTransform::Of(g)->worldCenter();
                    const Vector2 by{static_cast<float>(static_cast<int>(random() % 1201) - 600),
                                     static_cast<float>(static_cast<int>(random() % 1201) - 600)};
                    last = "a drag on " + PathOf(g) + " by " + Point(by);
                    ++drags;
                    const int steps = 1 + static_cast<int>(random() % 30);
                    Input::OnPointerDown(FINGER, from);
                    for (int i = 1; i <= steps && run < frames && failure.empty(); ++i) {
                        Input::OnPointerMove(FINGER,
                                             from + by * (static_cast<float>(i) / static_cast<float>(steps)));
                        if (!Step()) break;
                        ++run;
                        failure = check();
                    }
                    Input::OnPointerUp(FINGER, from + by);
                } else if (targets.empty() || random() % 10 == 0) {
                    Input::InjectKeyPress(KeyCode::Escape);
                    ++keys;
                    last = "the back key";
                } else {
                    GameObject* g = targets[random() % targets.size()];
                    last = "a tap on " + PathOf(g);
                    Input::OnPointerDown(FINGER, RectTransform::Of(g)->worldCenter());
                    Input::OnPointerUp(FINGER, RectTransform::Of(g)->worldCenter());
                    ++taps;
                }
                const int pause = static_cast<int>(random() % 40);
                for (int f = 0; f <= pause && run < frames; ++f) {
                    if (!Step()) break;
                    ++run;
                    failure = check();
                    if (!failure.empty()) break;
                }
            }
        } catch (const std::exception& e) {
            failure = std::string("exception: ") + e.what();
        }
        Debug::RemoveSink(sink);
        JObjectPtr a = JObject::New();
        a->Add("ok", failure.empty());
        if (!failure.empty())
            a->Add("error",
                   "frame " + std::to_string(Time::frameCount()) + ", after " + last + ": " + failure);
        a->Add("taps", taps);
        a->Add("drags", drags);
        a->Add("keys", keys);
        a->Add("frames", run);
        return a;
    }

    // Borrowed from RunAutomation, which opens it before the session and closes it afterwards.
    FILE* out;
};

// Standard output keeps only the answers: the descriptor is moved aside for them and standard
// output is pointed at standard error, so nothing else the process prints can break a line.
FILE* TakeStdoutForAnswers() {
    // Text buffered so far is written to the real standard output now; after the switch it would
    // come out on standard error.
    std::fflush(stdout);
    std::cout.flush();
    // The copy has to be made before dup2, which replaces the descriptor and would otherwise close
    // the only way to the original output.
    const int answers = dup(STDOUT_FILENO);
    if (answers < 0) return nullptr;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return nullptr;
    return fdopen(answers, "w");
}

} // namespace

int RunAutomation(const RunOptions& options) {
    if (!DataFolderLock::Hold(options.dataDir)) return 1;
    FILE* answers = TakeStdoutForAnswers();
    if (!answers) {
        std::fprintf(stderr, "tiletrio: standard output cannot be set aside for the automation's answers\n");
        return 1;
    }
    // Headless runs never touch the sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    EngineOptions engine;
    engine.headless = true;
    engine.dataDir = options.dataDir;
    engine.seed = options.seed;
    engine.resourcesDir = ResourceFolder();
    Debug::SetConsole(!options.quiet);
    Debug::SetConsoleLevel(options.verbose ? LogLevel::Debug : LogLevel::Warning);
    // A data folder the engine cannot make is reported below in one line, not also by the engine.
    Debug::SetConsole(false);
    Engine::Init(engine);
    Debug::SetConsole(!options.quiet);
    if (!DataFolderWritable()) return 1;
    ApplyStartDate(options);
    Debug::Init(Application::persistentDataPath(), !options.quiet);
    Localization::DeviceLanguage = Application::systemLanguage;
    ApplyStartLanguage(options);
    RendererOptions renderer;
    renderer.window = options.automationWindow;
    // The commands are the only input: the desktop's pointer over the window would hover tiles.
    renderer.windowInput = false;
    renderer.vsync = false;
    Renderer::Init(renderer);
    Audio::Init(true);

    StartLevel::Request(options.level);
    MenuScene::Register();
    SceneManager::LoadScene(MenuScene::NAME);
    int frames = 0;
    while (!Client::IsInited() && frames < options.frames && Engine::IsRunning()) {
        Engine::Step(FRAME);
        ++frames;
    }
    int code = 0;
    if (!Client::IsInited()) {
        std::fprintf(stderr, "tiletrio: start-up did not complete within %d frame%s; see the log in %s\n",
                     frames, frames == 1 ? "" : "s", Application::persistentDataPath().c_str());
        code = 1;
    } else if (!StartLevel::Check()) {
        code = 2;
    } else {
        Session session(answers);
        std::string line;
        // A last line without its line end may be cut short (a writer that died): it is not run.
        while (std::getline(std::cin, line) && !std::cin.eof())
            if (!session.Handle(line)) break;
        if (std::cin.eof() && !Trim(line).empty()) session.Unterminated(line);
    }
    if (Engine::IsRunning()) Engine::Quit();
    Engine::Shutdown();
    std::fclose(answers);
    return code;
}
