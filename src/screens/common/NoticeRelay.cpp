#include "screens/common/NoticeRelay.h"

#include "core/Client.h"
#include "core/EventModule.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "platform/AdsModule.h"
#include "screens/common/ScreenKit.h"
#include "ui/AudioManager.h"
#include "ui/AudioPlayer.h"
#include "ui/CommonTip.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <any>
#include <string>

using ScreenKit::Arg;

namespace {

void ShowTip(ClientEvent&, const EventArgs& args) {
    if (const auto* parts = Arg<std::vector<TipPart>>(args, 0)) {
        std::string text;
        for (const TipPart& part : *parts) {
            if (!text.empty()) text += ",";
            const std::string piece = LocalizedUtil::T(part.key);
            text += (part.value ? StringFormat(piece, {*part.value}) : piece) + part.suffix;
        }
        CommonTip::Show(text);
        return;
    }
    const std::string* key = Arg<std::string>(args, 0);
    if (!key) {
        Debug::LogError("A toast was asked for without its text key; nothing shown");
        return;
    }
    const std::string text = LocalizedUtil::T(*key);
    if (const int* value = Arg<int>(args, 1))
        CommonTip::Show(StringFormat(text, {*value}));
    else if (const std::string* inserted = Arg<std::string>(args, 1))
        CommonTip::Show(StringFormat(text, {*inserted}));
    else
        CommonTip::Show(text);
}

void PlayCue(ClientEvent&, const EventArgs& args) {
    const SoundCue* cue = Arg<SoundCue>(args, 0);
    AudioManager* audio = AudioManager::Ins.Get();
    if (!cue || !audio || !audio->SfxPlayer) return;
    switch (*cue) {
    case SoundCue::GameWin:
        audio->SfxPlayer->Play(audio->Game_Win);
        break;
    case SoundCue::GetCoin:
        audio->SfxPlayer->Play(audio->GetCoin);
        break;
    }
}

// The music goes quiet while a rewarded video plays and comes back after it.
void VideoStarts(ClientEvent&, const EventArgs&) {
    if (AudioManager* audio = AudioManager::Ins.Get()) audio->VideoPlayStart();
}

void VideoEnds(ClientEvent&, const EventArgs&) {
    if (AudioManager* audio = AudioManager::Ins.Get()) audio->VideoPlayCancel();
}

} // namespace

void NoticeRelay::Attach() {
    static const EventListener tip(ShowTip);
    static const EventListener sound(PlayCue);
    static const EventListener videoStart(VideoStarts);
    static const EventListener videoEnd(VideoEnds);
    EventModule* bus = Client::Ins ? Client::Ins->Event : nullptr;
    if (!bus || bus->IsRegistered(Notices::EventOnTip, tip)) return;
    Notices::EventOnTip.Register(tip);
    Notices::EventOnSound.Register(sound);
    AdsModule::EventOnVideoStart.Register(videoStart);
    AdsModule::EventOnVideoEnd.Register(videoEnd);
}
