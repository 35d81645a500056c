/*
 * Turns the object about z by unscaled frame time, wrapping with fmod.
 */
#include "ui/UISpinner.h"

#include "engine/Time.h"

#include <cmath>

void UISpinner::Update() {
    Vector3 euler = transform()->localEulerAngles();
    euler.z = std::fmod(euler.z - speed * Time::unscaledDeltaTime(), 360.0f);
    transform()->SetLocalEulerAngles(euler);
}
