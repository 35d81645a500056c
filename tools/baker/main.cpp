// baker: draws, synthesizes and copies every picture, sound and font the client loads into the
// baked resources folder. Work whose inputs did not change since its last stamp is skipped.
//
//   baker --out DIR [--data DIR] [--sheet FILE] [--jobs N] [--force] [--stamp FILE] [--list]
// (--data or --sheet at least; --stamp and --list only with --data). Usage errors exit 2, see common/Cli.h.
#include "Content.h"
#include "Sheet.h"
#include "Text.h"
#include "common/Cli.h"
#include "engine/Cores.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace baker;

int main(int argc, char** argv) {
    std::string out, data, stamp, sheet;
    int threads = Cores::Usable();
    bool force = false, list = false;
    CLI::App app{
        "baker: draws, synthesizes and copies every picture, sound and font the client loads into the "
        "baked resources folder; work whose inputs did not change since its last stamp is skipped.",
        "baker"};
    app.add_option("--out", out, "The baked resources folder")
        ->required()
        ->type_name("DIR")
        ->check(toolcli::NotEmpty());
    CLI::Option* dataOption =
        app.add_option("--data", data, "The configuration tables' sources (wallpaper rows, sprite names)")
            ->type_name("DIR")
            ->check(toolcli::ExistingFolder());
    app.add_option("--jobs", threads,
                   "Worker threads (default: the cores this process may run on; at most 16 work at once)")
        ->transform(toolcli::Whole(1, 1024));
    app.add_flag("--force", force, "Redo everything, ignoring the stamps");
    app.add_option("--stamp", stamp, "Touch FILE after a successful bake (for the build system)")
        ->type_name("FILE")
        ->check(toolcli::NotEmpty())
        ->needs(dataOption);
    CLI::Option* sheetOption = app.add_option("--sheet", sheet, "Write a contact sheet of everything baked")
                                   ->type_name("FILE")
                                   ->check(toolcli::NotEmpty());
    app.add_flag("--list", list, "Print the outputs, one per line, and stop")->needs(dataOption);
    if (auto code = toolcli::Parse(app, argc, argv)) return *code;
    if (!*dataOption && !*sheetOption)
        return toolcli::UsageError(app, "--data DIR or --sheet FILE is needed");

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
