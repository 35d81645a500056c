#pragma once
// What the cloud dialogs share: the stack moves, the waiting overlay on the tip stack, and the time
// texts "short date,short time" of local time.
#include <cstdint>
#include <memory>
#include <string>

class GameObject;
class UIGroup;

namespace CloudDialogs {

constexpr const char* BACKDROP = "UI/Menu/AlphaBlock";

// Opens the dialog at `path` over the dimming layer; false (logged) without a screen stack.
bool Open(const char* path);
// Closes the topmost group when `screen` belongs to it.
void CloseTop(const GameObject* screen);
std::shared_ptr<UIGroup> ShowWaiting();
void CloseWaiting(const std::shared_ptr<UIGroup>& waiting);
// "M/d/yyyy,H:mm" of the Unix second `unixSeconds` in local time; empty for 0 or less.
std::string TimeText(int64_t unixSeconds);

} // namespace CloudDialogs
