#pragma once
// Shows what the model asks for while no particular screen is in charge: its toasts (through
// CommonTip, texts in the player's language), its sound cues (through the sound effects player) and
// the music's pause around a rewarded video (AudioManager::VideoPlayStart / VideoPlayCancel).
// Attached to the running client's event bus once the client exists; attaching again to the same
// bus does nothing.
namespace NoticeRelay {
void Attach();
} // namespace NoticeRelay
