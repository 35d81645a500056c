#pragma once
// The dialogs of the play screen (the pre-level, failure, pause, prop purchase and prop tip dialogs
// and the ScaleItem button helper) for templates, and what they share: closing a dialog, leaving
// the level for the main menu, toasts and the pictures of the three props.
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "progress/ItemType.h"
#include "screens/common/ScreenKit.h"

#include <optional>
#include <string>

class Component;
class Image;
struct PropRule;

// Registers CellAddDialog, GameFailedProDialog, ScaleItem, GamePauseDialog, BuyPropDialog and
// ItemTipDialog for templates. Calling it again does nothing.
void RegisterPlayDialogs();

namespace PlayDialogs {

// The dimming layer every dialog of the play screen is laid on.
inline constexpr const char* BACKDROP = "UI/Menu/AlphaBlock";

// Puts the prop's picture (PropRule::icon) in `image` at its native size, scaled 2x; false (logged)
// when the sprite is missing.
bool ShowPropPicture(Image* image, const PropRule& prop);

// Whether `dialog` is still one of the open screens of the stack. Actions that end a dialog check it
// first, so a second press in the same frame does nothing twice.
bool IsOpen(const Component* dialog);
// Closes the group on the stack that holds `dialog` (and whatever was opened above it). False, and
// nothing closed, when it is no longer open: a second press never closes the screen below.
bool Close(const Component* dialog);

// Ends the level being played for the main menu: closes the play screen with every dialog on it,
// or only `dialog` when no play screen is open. Run after LevelModule::ResetLevel.
void LeaveToMainMenu(const Component* dialog);

// A toast of the text of `key`, with `value` inserted at its {0}.
void Toast(const std::string& key, std::optional<int> value = std::nullopt);

// The rule of the native advertisement slot of the pre-level and pause dialogs.
bool NativeAdsAllowed();

using ScreenKit::Wire;

} // namespace PlayDialogs
