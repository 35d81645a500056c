#pragma once
// The level file's two small parsing routines.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace MathTools {
// True when `text` is not empty and is a 32-bit signed decimal integer, with optional white space
// around it and an optional sign. Never fails.
bool IsIntNumberic(std::string_view text);
// The value IsIntNumberic accepts, or nullopt.
std::optional<int> ParseInt(std::string_view text);
} // namespace MathTools

// Position number -> ball type, in the order the keys first appeared (a level's balls are loaded in
// this order); setting a key again overwrites its value in place.
class ArrangeDict {
  public:
    void Set(int key, int value);
    std::optional<int> Find(int key) const;
    int Count() const { return static_cast<int>(entries.size()); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }
    bool operator==(const ArrangeDict&) const = default;

  private:
    std::vector<std::pair<int, int>> entries;
};

namespace ParseTools {
// "1,3;2,3;3,1" -> {1:3, 2:3, 3:1}. Pieces split on ";", each on ","; a piece whose first two parts
// are not both integers is skipped, parts after the second are ignored, a later key overwrites.
ArrangeDict ArrayToDict(std::string_view str);
} // namespace ParseTools
