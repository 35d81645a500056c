#pragma once
// Frame time, read through functions (the values are the engine's and change only between frames).
// Deltas are float seconds; absolute times are double seconds since Engine::Init. Inside
// FixedUpdate, deltaTime is fixedDeltaTime and time is fixedTime. Headless, real time is virtual:
// it advances only by what Engine::Step is given.
#include <cstdint>

namespace Time {

float deltaTime();         // scaled duration of this frame
float unscaledDeltaTime(); // real duration of this frame
double time();             // scaled time at the start of this frame
double unscaledTime();     // real time at the start of this frame
double realtimeSinceStartup();
float timeScale();
// Clamped to >= 0; takes effect from the next frame's deltas.
void SetTimeScale(float scale);
int64_t frameCount(); // frames started since Init; 0 before the first Step
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
double fixedTime();

} // namespace Time
