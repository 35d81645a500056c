#include "engine/Application.h"

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace {

struct AppState {
    std::string dataPath;
    std::string streamingPath;
    bool headless = true;
    bool backKey = true;
    std::vector<std::string> machineIdFiles{"/etc/machine-id", "/var/lib/dbus/machine-id"};
    std::string deviceId;
    std::string deviceIdDataPath; // the data folder deviceId was computed for
};

// The state is a function-local static, built at first use, so a call made during static
// initialisation still finds it constructed.
AppState& A() {
    static AppState state;
    return state;
}

// SHA-256 (FIPS 180-4), enough for hashing an identifier.
std::array<uint8_t, 32> Sha256(std::string_view data) {
    static constexpr uint32_t K[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg(data);
    // Taken before any padding is added, because the trailer must hold the bit count of the
    // original data: 3 bytes give 24.
    uint64_t bits = static_cast<uint64_t>(msg.size()) * 8;
    msg += static_cast<char>(0x80);
    // Stops 8 bytes short of a full block to leave room for the length. With 3 data bytes, 0x80
    // and 52 zeros reach 56, one block in all; 56 data bytes need a second block.
    while (msg.size() % 64 != 56)
        msg += '\0';
    // The length goes in big-endian, highest byte first.
    for (int i = 7; i >= 0; i--)
        msg += static_cast<char>((bits >> (i * 8)) & 0xff);
    auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (size_t chunk = 0; chunk < msg.size(); chunk += 64) {
        uint32_t w[64];
        // Each byte passes through uint8_t first; where char is signed, a byte of 0x80 or more
        // would otherwise sign-extend and spoil the higher bits of the word.
        for (int i = 0; i < 16; i++)
            w[i] = static_cast<uint32_t>(static_cast<uint8_t>(msg[chunk + i * 4])) << 24 |
                   static_cast<uint32_t>(static_cast<uint8_t>(msg[chunk + i * 4 + 1])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(msg[chunk + i * 4 + 2])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(msg[chunk + i * 4 + 3]));
        for (int i = 16; i < 64; i++) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; i++) {
            uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Shifts the working values along from the last to the first, so each is read before
            // it is overwritten. Reordering these assignments changes the digest.
            hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
    std::array<uint8_t, 32> out;
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 4; k++)
            out[i * 4 + k] = static_cast<uint8_t>(h[i] >> (24 - k * 8));
    return out;
}

// The casts to unsigned char are needed because std::isspace is undefined for negative values
// other than EOF. Text of nothing but whitespace comes back empty.
std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    size_t start = 0;
    while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start])))
        start++;
    return s.substr(start);
}

// A machine id read from the machine, else one made up once and kept in the data folder.
std::string MachineSecret() {
    auto& a = A();
    for (const auto& file : a.machineIdFiles) {
        std::string text;
        // The first file that can be read and is not blank wins. Trimming keeps a trailing newline
        // from changing the resulting identifier.
        if (AtomicFile::Read(file, text) && !Trim(text).empty()) return Trim(text);
    }
    std::string kept = a.dataPath.empty() ? std::string() : a.dataPath + "/device-id";
    if (!kept.empty()) {
        std::string text;
        if (AtomicFile::Read(kept, text) && !Trim(text).empty()) return Trim(text);
    }
    std::random_device rd;
    std::string made;
    static const char* HEX = "0123456789abcdef";
    // 32 hex digits of 4 random bits each, 128 bits in all.
    for (int i = 0; i < 32; i++)
        made += HEX[rd() & 15];
    std::string error;
    // Without a data folder the write is skipped and error stays empty, so the message supplies
    // its own reason. The id is still returned in either case.
    if (kept.empty() || !AtomicFile::Write(kept, made, &error))
        Debug::LogWarning("Application: no machine id and the made-up device id cannot be kept (" +
                          (kept.empty() ? std::string("no data folder") : error) +
                          "); it lasts for this run only");
    return made;
}

} // namespace

namespace Application {

const std::string& persistentDataPath() {
    return A().dataPath;
}
const std::string& streamingAssetsPath() {
    return A().streamingPath;
}
const std::string& resourcesPath() {
    return Resources::Root();
}
void SetResourcesPath(std::string folder) {
    Resources::SetRoot(std::move(folder));
}
bool isHeadless() {
    return A().headless;
}
void Quit() {
    Engine::Quit();
}

// Tries XDG_DATA_HOME, then HOME; with neither usable, the result is relative to the working
// directory.
std::string DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // XDG asks to ignore a relative value.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tiletrio";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/tiletrio";
    return "tiletrio-data";
}

std::string systemLanguage() {
    std::string locale;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // Unset, empty and C or POSIX values are passed over rather than ending the search:
        // LC_ALL=C with LANG=de_DE.UTF-8 still gives German.
        if (v && *v && std::string_view(v) != "C" && std::string_view(v) != "POSIX" &&
            !std::string_view(v).starts_with("C.")) {
            locale = v;
            break;
        }
    }
    if (locale.empty()) return "Unknown";
    // "zh_TW.UTF-8@euro" -> language "zh", region "TW".
    std::string lang = locale.substr(0, locale.find_first_of("_.@-"));
    for (char& c : lang)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string region;
    if (size_t sep = locale.find_first_of("_-"); sep != std::string::npos) region = locale.substr(sep + 1, 2);
    for (char& c : region)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A bare "zh" leaves the region empty and so counts as simplified; "zh_HK.UTF-8" gives HK and
    // traditional.
    if (lang == "zh")
        return (region == "TW" || region == "HK" || region == "MO") ? "ChineseTraditional"
                                                                    : "ChineseSimplified";
    static const std::pair<const char*, const char*> NAMES[] = {
        {"en", "English"},  {"fr", "French"},  {"de", "German"}, {"it", "Italian"},
        {"ja", "Japanese"}, {"ko", "Korean"},  {"nl", "Dutch"},  {"pt", "Portuguese"},
        {"ru", "Russian"},  {"es", "Spanish"}, {"th", "Thai"},   {"vi", "Vietnamese"}};
    for (const auto& [code, name] : NAMES)
        if (lang == code) return name;
    return "Unknown";
}

std::string deviceUniqueIdentifier() {
    auto& a = A();
    // The folder is part of the cache check because a made-up id lives in it, so another folder
    // can mean another identifier.
    if (!a.deviceId.empty() && a.deviceIdDataPath == a.dataPath) return a.deviceId;
    // Changing the prefix would change the identifier of every device.
    auto digest = Sha256("tiletrio device:" + MachineSecret());
    static const char* HEX = "0123456789abcdef";
    std::string id;
    // Uses the first 20 of the 32 digest bytes, high half first, for 40 hex digits: 0xa3 becomes
    // "a3".
    for (int i = 0; i < 20; i++) {
        id += HEX[digest[i] >> 4];
        id += HEX[digest[i] & 15];
    }
    a.deviceId = id;
    a.deviceIdDataPath = a.dataPath;
    return id;
}

void SetMachineIdFiles(std::vector<std::string> files) {
    A().machineIdFiles = std::move(files);
    // Forces the next deviceUniqueIdentifier call to read the new files instead of returning the
    // cached value.
    A().deviceId.clear();
}

// Reports the renderer's reference size, not the size of the window; windowWidth and windowHeight
// give the latter, with fractions cut off.
int screenWidth() {
    return Renderer::REFERENCE_WIDTH;
}
int screenHeight() {
    return Renderer::REFERENCE_HEIGHT;
}
int windowWidth() {
    return static_cast<int>(Renderer::windowSize().x);
}
int windowHeight() {
    return static_cast<int>(Renderer::windowSize().y);
}

WindowPlacement SavedWindowPlacement() {
    WindowPlacement p;
    const int w = PlayerPrefs::GetInt("Window.Width"), h = PlayerPrefs::GetInt("Window.Height");
    // A hand-edited or foreign file may hold anything: sizes out of reason are ignored.
    if (w >= 90 && h >= 160 && w <= 16384 && h <= 16384) {
        p.width = w;
        p.height = h;
    }
    p.positioned = PlayerPrefs::HasKey("Window.X") && PlayerPrefs::HasKey("Window.Y");
    p.x = PlayerPrefs::GetInt("Window.X");
    p.y = PlayerPrefs::GetInt("Window.Y");
    p.fullscreen = PlayerPrefs::GetInt("Window.Fullscreen") == 1;
    return p;
}

void SaveWindowPlacement(const WindowPlacement& p) {
    if (p.width > 0 && p.height > 0) {
        PlayerPrefs::SetInt("Window.Width", p.width);
        PlayerPrefs::SetInt("Window.Height", p.height);
    }
    if (p.positioned) {
        PlayerPrefs::SetInt("Window.X", p.x);
        PlayerPrefs::SetInt("Window.Y", p.y);
    }
    PlayerPrefs::SetInt("Window.Fullscreen", p.fullscreen ? 1 : 0);
}

WindowPlacement PlaceWindow(const WindowPlacement& saved, int defaultWidth, int defaultHeight,
                            const std::vector<DisplayArea>& displays) {
    WindowPlacement out = saved;
    if (out.width <= 0 || out.height <= 0) {
        out.width = defaultWidth;
        out.height = defaultHeight;
    }
    out.width = std::max(90, out.width);
    out.height = std::max(160, out.height);
    // The display the title bar lies on, when it shows enough of it to be grabbed.
    const DisplayArea* home = nullptr;
    if (out.positioned)
        for (const DisplayArea& d : displays) {
            const int left = std::max(out.x, d.x), right = std::min(out.x + out.width, d.x + d.width);
            if (right - left >= MIN_VISIBLE && out.y >= d.y && out.y < d.y + d.height - MIN_VISIBLE / 2) {
                home = &d;
                break;
            }
        }
    if (!home) out.positioned = false;
    const DisplayArea* fit = home ? home : (displays.empty() ? nullptr : &displays.front());
    if (fit && fit->width > 0 && fit->height > 0 && (out.width > fit->width || out.height > fit->height)) {
        // Keep the proportions: the portrait screen stays portrait.
        const float k = std::min(fit->width / static_cast<float>(out.width),
                                 fit->height / static_cast<float>(out.height));
        out.width = std::max(90, static_cast<int>(out.width * k));
        out.height = std::max(160, static_cast<int>(out.height * k));
    }
    return out;
}

bool hasBackKey() {
    return A().backKey;
}
void SetHasBackKey(bool on) {
    A().backKey = on;
}

} // namespace Application

namespace EngineDetail {

// Also turns the back key on again and drops the cached identifier, so a repeated call does not
// carry them over. The list of machine id files is left alone, so one set earlier stays in force.
void ApplicationInit(std::string dataPath, std::string streamingPath, bool headless) {
    auto& a = A();
    a.dataPath = std::move(dataPath);
    a.streamingPath = std::move(streamingPath);
    a.headless = headless;
    a.backKey = true;
    a.deviceId.clear();
}

} // namespace EngineDetail
