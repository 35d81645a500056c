#include "play/LevelInvariants.h"

#include "play/LevelModule.h"

#include <array>
#include <map>

namespace {

std::string Name(const BlockData& b) {
    return "the tile at floor " + std::to_string(b.Floor) + " (" + std::to_string(b.X) + ", " +
           std::to_string(b.Y) + ")";
}

} // namespace

std::optional<std::string> CheckLevelInvariants(const LevelModule& level) {
    const auto& tiles = level.Play().listBlockData();
    const auto& tray = level.Play().listStoreBlockData();
    if (static_cast<int>(tray.size()) > level.Play().maxStoreNum)
        return "the tray holds " + std::to_string(tray.size()) + " tiles, more than its " +
               std::to_string(level.Play().maxStoreNum);

    // Places of every tile: 0 gone, 1 board, 2 tray; a second place is a fault.
    std::map<const BlockData*, int> place;
    for (const BlockData* b : tiles)
        place.emplace(b, 0);
    auto put = [&](const BlockData* b, int where, const char* what) -> std::optional<std::string> {
        auto it = place.find(b);
        if (it == place.end()) return std::string("a tile ") + what + " is not a tile of the level";
        if (it->second != 0)
            return Name(*b) + " is " + (it->second == 1 ? "on the board" : "in the tray") + " and " + what;
        it->second = where;
        return std::nullopt;
    };
    for (const auto& [floor, list] : level.Play().dicFloorsBlock())
        for (const BlockData* b : list) {
            if (b && b->Floor != floor) return Name(*b) + " is listed on floor " + std::to_string(floor);
            if (auto fault = put(b, 1, "on the board")) return fault;
        }
    for (const BlockData* b : tray)
        if (auto fault = put(b, 2, "in the tray")) return fault;

    std::array<int, LevelModule::MAX_BLOCKTYPE_NUM + 1> total{}, gone{};
    for (const BlockData* b : tiles) {
        const int k = static_cast<int>(b->Type);
        if (k < 1 || k > LevelModule::MAX_BLOCKTYPE_NUM) return Name(*b) + " has no kind";
        ++total[static_cast<size_t>(k)];
        if (place[b] == 0) ++gone[static_cast<size_t>(k)];
    }
    for (int k = 1; k <= LevelModule::MAX_BLOCKTYPE_NUM; ++k) {
        if (total[static_cast<size_t>(k)] % LevelModule::DESTROY_NUM != 0)
            return "kind " + std::to_string(k) + " has " + std::to_string(total[static_cast<size_t>(k)]) +
                   " tiles over the board, the tray and the gone tiles, not a multiple of 3";
        if (gone[static_cast<size_t>(k)] % LevelModule::DESTROY_NUM != 0)
            return "kind " + std::to_string(k) + " has " + std::to_string(gone[static_cast<size_t>(k)]) +
                   " gone tiles, not a multiple of 3";
    }
    return std::nullopt;
}
