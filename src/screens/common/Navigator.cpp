#include "screens/common/Navigator.h"

#include "engine/Debug.h"
#include "engine/Time.h"

#include <algorithm>
#include <map>

namespace {

Navigator*& Installed() {
    static Navigator* installed = nullptr;
    return installed;
}

std::map<ScreenId, Navigator::Opener>& Openers() {
    static std::map<ScreenId, Navigator::Opener> openers;
    return openers;
}

std::vector<const void*>& Holders() {
    static std::vector<const void*> holders;
    return holders;
}

} // namespace

Navigator* Navigator::Active() {
    return Installed();
}

void Navigator::Install(Navigator* navigator) {
    Installed() = navigator;
}

void Navigator::Uninstall(Navigator* navigator) {
    if (!navigator || Installed() != navigator) return;
    Installed() = nullptr;
    if (Holders().empty()) return;
    Holders().clear();
    Time::SetTimeScale(1);
}

Navigator::Opener Navigator::Register(ScreenId id, Opener opener) {
    Opener replaced;
    auto it = Openers().find(id);
    if (it != Openers().end()) {
        replaced = std::move(it->second);
        Openers().erase(it);
    }
    if (opener) Openers()[id] = std::move(opener);
    return replaced;
}

bool Navigator::CanOpen(ScreenId id) {
    return Openers().count(id) != 0;
}

bool Navigator::Open(ScreenId id, const UIArgs& args) {
    auto it = Openers().find(id);
    if (it == Openers().end()) {
        Debug::LogError("Navigator: no screen registered for id " + std::to_string(static_cast<int>(id)));
        return false;
    }
    // A copy: an opener may register again while it runs.
    Opener opener = it->second;
    opener(args);
    return true;
}

void Navigator::HoldTimeScale(const void* owner) {
    std::vector<const void*>& holders = Holders();
    if (!owner || std::find(holders.begin(), holders.end(), owner) != holders.end()) return;
    holders.push_back(owner);
    if (holders.size() == 1) Time::SetTimeScale(0);
}

void Navigator::ReleaseTimeScale(const void* owner) {
    std::vector<const void*>& holders = Holders();
    auto it = std::find(holders.begin(), holders.end(), owner);
    if (it == holders.end()) return;
    holders.erase(it);
    if (holders.empty()) Time::SetTimeScale(1);
}

bool Navigator::IsTimeScaleHeld() {
    return !Holders().empty();
}

void Navigator::LogMissingArg(std::size_t index) {
    Debug::LogError("Navigator: an opener's argument " + std::to_string(index) +
                    " is missing or of another type; its default is used");
}
