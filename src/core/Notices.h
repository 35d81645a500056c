#pragma once
// What the model asks the player's screens to show or play when a rule fires: a toast and a sound
// cue. The model only raises these; the screens layer registers for them and does the showing, so
// no rule depends on which screens exist.
#include "events/ClientEvent.h"

#include <optional>
#include <string>
#include <vector>

// The sounds a rule of the model asks for.
enum class SoundCue {
    GameWin, // a level was won
    GetCoin, // coins or socks were gained
};

// One piece of a toast made of several: the localized text of `key` with `value` at its {0}, then
// `suffix` as it stands ("X2" after a prop's name).
struct TipPart {
    std::string key;
    std::optional<int> value;
    std::string suffix;
};

class Notices {
  public:
    // A toast. Arguments: the localization key (std::string), then, when the text has a {0}, the
    // number (int) or the text (std::string) inserted there.
    static inline ClientEvent EventOnTip;
    // A sound. Argument: the SoundCue.
    static inline ClientEvent EventOnSound;

    static void Tip(const std::string& key, std::optional<int> value = std::nullopt) {
        if (value)
            EventOnTip.Trigger({key, *value});
        else
            EventOnTip.Trigger({key});
    }
    static void Tip(const std::string& key, const std::string& text) { EventOnTip.Trigger({key, text}); }
    // A toast of several pieces joined by commas; the argument is then the std::vector<TipPart>.
    static void Tip(std::vector<TipPart> parts) { EventOnTip.Trigger({std::move(parts)}); }
    static void Sound(SoundCue cue) { EventOnSound.Trigger({cue}); }
};
