#include "platform/NativeBackPress.h"

#include "engine/ui/Input.h"
#include "platform/NativeModule.h"

void NativeBackPress::Update() {
    if (QuitsOnBackKey && Input::GetKeyUp(KeyCode::Escape)) NativeModule::Quit();
}
