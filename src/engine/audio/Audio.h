#pragma once
// The audio device. With a device (a window build and a working SDL audio driver) sound goes through
// the mixer; headless, or when the device cannot open, a silent backend plays nothing but keeps the
// same state: sources report isPlaying for the clip's length in real (unscaled) time.
#include <functional>

namespace Audio {

// Opens the device unless `silent`; failure is logged and leaves the silent backend. Installs the
// frame hook that advances voices. Call after Engine::Init, again after each Init.
void Init(bool silent);
// Init(true) now and Init(false) at the end of the first frame, so the sound device's probe (a tenth
// of a second on some machines) comes after the first picture; voices started before play on from
// their start on the device. `around`, when given, is called with the opening and must call it (the
// game runs it with standard error hushed).
void InitAfterFirstFrame(std::function<void(const std::function<void()>& open)> around = {});
void Shutdown();
// Nothing reaches a speaker: the silent backend, or a device on SDL's dummy driver.
bool isSilent();

// Global pause: every voice holds its place and resumes where it was.
void SetPaused(bool paused);
bool paused();
// Master volume 0..1 applied on top of every source's.
void SetMasterVolume(float volume);
float masterVolume();

// Voices sounding now, over all sources.
int activeVoices();

} // namespace Audio
