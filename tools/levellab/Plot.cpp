#include "Plot.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace levellab {

namespace {

constexpr double WIDTH = 1500, LEFT = 70, RIGHT = 70;
constexpr double RATE_TOP = 70, RATE_HEIGHT = 380;  // the win-rate panel
constexpr double SIZE_TOP = 520, SIZE_HEIGHT = 200; // the tiles-and-kinds panel
// The 60 units under the lower panel leave room for its level numbers, which are written 16 units
// below it. The page comes to 780 units high.
constexpr double HEIGHT = SIZE_TOP + SIZE_HEIGHT + 60;

// One decimal is enough for page coordinates and keeps the text short when there are hundreds of
// levels.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Covers what element text needs, which is where the title goes. Quotes pass through unchanged, so
// the result is not fit for an attribute value.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string CurveSvg(const std::vector<LevelStats>& stats, const std::string& title) {
    std::ostringstream svg;
    const int first = stats.empty() ? 1 : stats.front().level, last = stats.empty() ? 1 : stats.back().level;
    const double span = std::max(1, last - first + 1);
    const double plotWidth = WIDTH - LEFT - RIGHT;
    const double step = plotWidth / span;
    auto xOf = [&](int level) { return LEFT + (level - first + 0.5) * step; };
    auto yRate = [&](double share) { return RATE_TOP + RATE_HEIGHT * (1 - share); };
    int maxTiles = 3, maxKinds = 1;
    for (const LevelStats& s : stats) {
        maxTiles = std::max(maxTiles, s.tiles);
        maxKinds = std::max(maxKinds, s.kinds);
    }
    const double tilesTop = (maxTiles + 49) / 50 * 50, kindsTop = std::max(28, maxKinds);
    auto yTiles = [&](double tiles) { return SIZE_TOP + SIZE_HEIGHT * (1 - tiles / tilesTop); };
    auto yKinds = [&](double kinds) { return SIZE_TOP + SIZE_HEIGHT * (1 - kinds / kindsTop); };

    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << WIDTH << "\" height=\"" << HEIGHT
        << "\" viewBox=\"0 0 " << WIDTH << " " << HEIGHT
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << LEFT << "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">" << Escape(title)
        << "</text>\n";

    // The target band of the player without props, one column per level.
    svg << "<g fill=\"#d9f2d9\">\n";
    for (const LevelStats& s : stats) {
        const Band b = TargetBand(s.level);
        svg << "<rect x=\"" << Num(xOf(s.level) - step / 2) << "\" y=\"" << Num(yRate(b.high))
            << "\" width=\"" << Num(step + 0.3) << "\" height=\"" << Num(yRate(b.low) - yRate(b.high))
            << "\"/>\n";
    }
    svg << "</g>\n";
    // Grid: every 10%, the floors 10%, 50% and 90% marked.
    for (int p = 0; p <= 100; p += 10) {
        const bool floorLine = p == 10 || p == 50 || p == 90;
        svg << "<line x1=\"" << LEFT << "\" x2=\"" << WIDTH - RIGHT << "\" y1=\"" << Num(yRate(p / 100.0))
            << "\" y2=\"" << Num(yRate(p / 100.0)) << "\" stroke=\"" << (floorLine ? "#c0392b" : "#e4e4e4")
            << "\" stroke-width=\"" << (floorLine ? 1 : 0.6) << "\""
            << (floorLine ? " stroke-dasharray=\"6 4\"" : "") << "/>\n<text x=\"" << LEFT - 8 << "\" y=\""
            << Num(yRate(p / 100.0) + 4) << "\" text-anchor=\"end\">" << p << "%</text>\n";
    }
    // Level ticks and band edges.
    const int tick = span <= 30 ? 1 : span <= 120 ? 10 : 50;
    for (int n = (first + tick - 1) / tick * tick; n <= last; n += tick) {
        if (n < first) continue;
        for (double top : {RATE_TOP, SIZE_TOP}) {
            const double height = top == RATE_TOP ? RATE_HEIGHT : SIZE_HEIGHT;
            svg << "<line x1=\"" << Num(xOf(n)) << "\" x2=\"" << Num(xOf(n)) << "\" y1=\"" << top
                << "\" y2=\"" << top + height << "\" stroke=\"#eeeeee\"/>\n";
        }
        svg << "<text x=\"" << Num(xOf(n)) << "\" y=\"" << Num(RATE_TOP + RATE_HEIGHT + 16)
            << "\" text-anchor=\"middle\">" << n << "</text>\n"
            << "<text x=\"" << Num(xOf(n)) << "\" y=\"" << Num(SIZE_TOP + SIZE_HEIGHT + 16)
            << "\" text-anchor=\"middle\">" << n << "</text>\n";
    }

    auto polyline = [&](const char* colour, double width, auto share) {
        svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << width
            << "\" points=\"";
        for (const LevelStats& s : stats)
            svg << Num(xOf(s.level)) << "," << Num(yRate(share(s))) << " ";
        svg << "\"/>\n";
    };
    polyline("#9e9e9e", 1.2, [](const LevelStats& s) { return s.Share(); });
    polyline("#1f6fd1", 1.2, [](const LevelStats& s) { return s.PropShare(); });
    polyline("#e8711a", 1.6, [](const LevelStats& s) { return s.PersonShare(); });
    polyline("#2e8b57", 1.4, [](const LevelStats& s) { return s.NoviceShare(); });
    // Levels off the curve get a red mark on the player's line.
    for (const LevelStats& s : stats)
        if (Grade(s)[0] == 'F')
            svg << "<circle cx=\"" << Num(xOf(s.level)) << "\" cy=\"" << Num(yRate(s.PersonShare()))
                << "\" r=\"3.5\" fill=\"#c0392b\"/>\n";

    // Legend.
    const double ly = 48;
    struct Key {
        const char* colour;
        const char* text;
    };
    const Key keys[] = {{"#9e9e9e", "solver: deals solvable"},
                        {"#1f6fd1", "player with the props held there"},
                        {"#e8711a", "player without props"},
                        {"#2e8b57", "novice: no plan, no props"},
                        {"#d9f2d9", "target band (player without props)"},
                        {"#c0392b", "floors 10/50/90%; red dot: off the curve"}};
    double lx = LEFT;
    for (const Key& k : keys) {
        svg << "<rect x=\"" << lx << "\" y=\"" << ly - 9 << "\" width=\"14\" height=\"10\" fill=\""
            << k.colour << "\"/><text x=\"" << lx + 18 << "\" y=\"" << ly << "\">" << k.text << "</text>\n";
        lx += 40 + 6.2 * static_cast<double>(std::char_traits<char>::length(k.text));
    }
    svg << "<text x=\"" << LEFT << "\" y=\"" << RATE_TOP - 6
        << "\" font-weight=\"bold\">win rate per level</text>\n";

    // Tiles as bars (left axis), kinds as a line (right axis).
    svg << "<text x=\"" << LEFT << "\" y=\"" << SIZE_TOP - 8
        << "\" font-weight=\"bold\">tiles (bars, left axis) and kinds (line, right axis)</text>\n";
    for (int t = 0; t <= tilesTop; t += static_cast<int>(tilesTop) / 5)
        svg << "<line x1=\"" << LEFT << "\" x2=\"" << WIDTH - RIGHT << "\" y1=\"" << Num(yTiles(t))
            << "\" y2=\"" << Num(yTiles(t)) << "\" stroke=\"#e4e4e4\"/>\n<text x=\"" << LEFT - 8 << "\" y=\""
            << Num(yTiles(t) + 4) << "\" text-anchor=\"end\">" << t << "</text>\n";
    for (int k = 0; k <= kindsTop; k += 7)
        svg << "<text x=\"" << WIDTH - RIGHT + 8 << "\" y=\"" << Num(yKinds(k) + 4) << "\" fill=\"#7b3fa0\">"
            << k << "</text>\n";
    svg << "<g fill=\"#b8c7d9\">\n";
    for (const LevelStats& s : stats)
        svg << "<rect x=\"" << Num(xOf(s.level) - step * 0.45) << "\" y=\"" << Num(yTiles(s.tiles))
            << "\" width=\"" << Num(step * 0.9) << "\" height=\""
            << Num(SIZE_TOP + SIZE_HEIGHT - yTiles(s.tiles)) << "\"/>\n";
    svg << "</g>\n<polyline fill=\"none\" stroke=\"#7b3fa0\" stroke-width=\"1.4\" points=\"";
    for (const LevelStats& s : stats)
        svg << Num(xOf(s.level)) << "," << Num(yKinds(s.kinds)) << " ";
    svg << "\"/>\n</svg>\n";
    return svg.str();
}

} // namespace levellab
