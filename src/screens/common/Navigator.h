#pragma once
// How a screen reaches the screen stack and the screens of other areas, without naming either.
//
// The stack the screens are shown on implements Navigator and installs itself while it lives
// (ModMenu, when it wakes); a screen finds it with Navigator::Active(). A screen of another area is
// opened by its id: the area that owns it registers an opener for the id when its screens are
// registered for templates, so the caller includes nothing of that area.
//
//   Navigator::Open(ScreenId::PreLevel, {true, PlayType::Normal, false});
//
// The game's time scale is held at 0 while any owner holds it (a dialog that stops the play
// screen's animations); holds are counted by owner, so one dialog closing never releases another's.
#include "ui/UIBehaviour.h"
#include "ui/UIGroup.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class RawImage;

// The screens other areas open. The arguments an opener reads are listed with each id; an argument
// missing or of another type is logged and read as the screen's default.
enum class ScreenId {
    MainMenu,         // the main menu (a cover); no arguments
    PreLevel,         // the pre-level dialog: bool isShow, PlayType, bool isReStart
    LevelWon,         // the win dialog of the level in play: PlayType
    FreeCoins,        // the free-coins (video) offer; no arguments
    Shop,             // the shop: std::string source page
    PropTip,          // the prop tip dialog: ItemType
    LuckyTurn,        // the daily wheel: std::string scenes, bool isFirst
    SpecialLuckyTurn, // the special wheel: std::string scenes, bool isFirst
    PiggyBank,        // the piggy-bank dialog: std::string fromPage, bool isFirst
    TimeLimitGift,    // the time-limited gift; no arguments
    Feedback,         // the feedback dialog; no arguments
    PlayStats,        // the statistics of the levels played; no arguments
};

class Navigator {
  public:
    using Opener = std::function<void(const UIArgs& args)>;

    virtual ~Navigator() = default;

    // A new page with one group of the screens at these resource paths, or a group added to the
    // top page. Null (logged, nothing changed) when a template is missing.
    virtual std::shared_ptr<UIGroup> CoverWith(const std::vector<std::string>& paths,
                                               const UIArgs& args = {}) = 0;
    virtual std::shared_ptr<UIGroup> OverlayWith(const std::vector<std::string>& paths,
                                                 const UIArgs& args = {}) = 0;
    // Closes (and destroys) the topmost group; closes groups until `group` is the topmost.
    virtual void GoBack() = 0;
    virtual void GoBackTo(const std::shared_ptr<UIGroup>& group) = 0;
    virtual std::shared_ptr<UIGroup> TopGroup() const = 0;
    // Whether `object` is, or lies inside, a screen of the topmost group.
    virtual bool IsInTopGroup(const GameObject* object) const = 0;
    // The history, bottom page first.
    virtual const std::vector<UIPage>& Pages() const = 0;
    // The wallpaper backdrop behind every screen of the stack; null when the scene has none.
    virtual RawImage* WallPaper() const = 0;

    // The installed stack, or null (before the menu scene wakes, after it is gone).
    static Navigator* Active();
    // The stack calls these from its own wake and destroy. Uninstalling another stack does nothing;
    // uninstalling the installed one also ends every time-scale hold (the dialogs go with it).
    static void Install(Navigator* navigator);
    static void Uninstall(Navigator* navigator);

    // Makes `opener` the opener of `id` (an empty one removes it) and returns the one it replaced.
    static Opener Register(ScreenId id, Opener opener);
    static bool CanOpen(ScreenId id);
    // Runs the opener of `id`; false (logged) when no area registered one.
    static bool Open(ScreenId id, const UIArgs& args = {});

    // Time::timeScale is 0 from the first hold to the release of the last one, and 1 after it. A
    // second hold by the same owner, or a release by an owner that holds nothing, does nothing.
    static void HoldTimeScale(const void* owner);
    static void ReleaseTimeScale(const void* owner);
    static bool IsTimeScaleHeld();

    // For openers: the argument at `index` when it is a T; `fallback` (logged) when it is missing
    // or of another type.
    template <class T> static T Arg(const UIArgs& args, std::size_t index, T fallback) {
        if (index < args.size())
            if (const T* value = std::any_cast<T>(&args[index])) return *value;
        LogMissingArg(index);
        return fallback;
    }

  private:
    static void LogMissingArg(std::size_t index);
};
