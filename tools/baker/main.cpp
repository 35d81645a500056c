// baker: draws, synthesizes and copies every picture, sound and font the client loads into the
// baked resources folder. Work whose inputs did not change since its last stamp is skipped.
//
//   baker --out DIR --data DIR [--jobs N] [--force] [--stamp FILE] [--sheet FILE] [--list]
#include "Content.h"
#include "Sheet.h"
#include "Text.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

using namespace baker;

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: baker --out DIR --data DIR [--jobs N] [--force] [--stamp FILE] [--sheet FILE] [--list]\n"
        "  --out DIR    the baked resources folder\n"
        "  --data DIR   the configuration tables' sources (wallpaper rows, sprite names)\n"
        "  --jobs N     worker threads (default: the machine's cores)\n"
        "  --force      redo everything, ignoring the stamps\n"
        "  --stamp FILE touch FILE after a successful bake (for the build system)\n"
        "  --sheet FILE write a contact sheet of everything baked\n"
        "  --list       print the outputs, one per line, and stop\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, data, stamp, sheet;
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool force = false, list = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--out")
            out = value();
        else if (a == "--data")
            data = value();
        else if (a == "--stamp")
            stamp = value();
        else if (a == "--sheet")
            sheet = value();
        else if (a == "--jobs")
            threads = std::max(1, std::atoi(value().c_str()));
        else if (a == "--force")
            force = true;
        else if (a == "--list")
            list = true;
        else
            return Usage();
    }
    if (out.empty() || (data.empty() && sheet.empty())) return Usage();

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(0) != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "baker: the picture library does not start: %s\n", SDL_GetError());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    if (!data.empty()) {
        DataTables tables = ReadTables(data);
        std::string emojiFont = FindFontFile("NotoColorEmoji.ttf");
        if (emojiFont.empty()) {
            std::fprintf(stderr,
                         "baker: NotoColorEmoji.ttf is not installed (package fonts-noto-color-emoji); "
                         "the tile pictures cannot be drawn\n");
            return 1;
        }
        Glyphs glyphs;
        std::vector<Job> jobs = MakeJobs(tables, glyphs, emojiFont);
        if (list) {
            for (auto& j : jobs)
                for (auto& o : j.outputs)
                    std::printf("%s\n", o.c_str());
            return 0;
        }
        Baker bake(out, threads, force);
        BakeReport report = bake.Run(jobs, [&] {
            EmojiFace face;
            if (!face.Open(emojiFont)) return;
            for (char32_t cp : AllEmoji()) {
                Image img = face.Render(cp);
                if (img.w == 0)
                    std::fprintf(stderr, "baker: the emoji face has no picture for U+%X\n",
                                 static_cast<unsigned>(cp));
                else
                    glyphs.pics.emplace(cp, std::move(img));
            }
        });

        // Sprite names the tables use must exist in the icon atlas (a miss shows as nothing on screen).
        std::ifstream atlas(out + "/UI/Atlas/Icon.atlas.json");
        std::string atlasText((std::istreambuf_iterator<char>(atlas)), std::istreambuf_iterator<char>());
        for (const auto& ref : tables.sprites)
            if (atlasText.find("\"" + ref.sprite + "\"") == std::string::npos)
                std::fprintf(
                    stderr,
                    "baker: warning: table %s column %s names the sprite '%s', which the icon atlas lacks\n",
                    ref.table.c_str(), ref.column.c_str(), ref.sprite.c_str());

        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("baker: %d baked, %d up to date, %d failed in %.1f s\n", report.ran, report.skipped,
                    report.failed, s);
        if (report.failed)
            status = 1;
        else if (!stamp.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(stamp).parent_path(), ec);
            std::ofstream(stamp, std::ios::trunc) << "baked\n";
        }
    }
    if (!sheet.empty() && !WriteSheet(out, sheet)) status = 1;
    IMG_Quit();
    SDL_Quit();
    return status;
}
