#pragma once
// The first scene, built from the template "Menu": the time driver (Utility), the sound
// (AudioManager), the wallpaper backdrop, the screen stack ModMenu (the entry behaviour), the black
// layer screens fade in from, the stack ModTip above it, and the loading indicator goLoading. When
// the template cannot be loaded the scene is built by code with what start-up needs (logged).
class Scene;

namespace MenuScene {
constexpr const char* NAME = "Menu";
constexpr const char* TEMPLATE = "Menu";
void Build(Scene& scene);
// Registers the scene with the scene manager under NAME.
void Register();
} // namespace MenuScene
