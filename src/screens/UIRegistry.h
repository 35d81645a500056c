#pragma once
// Registers the screen framework's behaviours for templates (and the scene behaviours the menu
// scene's template places): Utility, AudioManager and the rest of src/ui's presentation
// behaviours, the play screen's dialogs, ModMenu, ModTip, CommonTip, WaitingDialog, MenuBackBtn,
// UIFadeIn, Black, UISpinner.
// Call before the menu scene's template is loaded; calling it again does nothing.
void RegisterScreenComponents();
