#pragma once
// Registers the main menu's behaviours for templates: MainBoard, LevelItem, ExitGameDialog,
// CommonRedPoint and the level panel's RecycleGrid. Called from RegisterScreenComponents.
void RegisterMenuScreens();
