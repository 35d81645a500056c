#pragma once
// The first scene: the entry behaviour, the time driver and the loading indicator.
class Scene;

namespace MenuScene {
constexpr const char* NAME = "Menu";
void Build(Scene& scene);
// Registers the scene with the scene manager under NAME.
void Register();
} // namespace MenuScene
