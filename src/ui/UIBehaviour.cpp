/*
 * Runs a screen's typed show method through the stored callable and logs why it was refused, with
 * TypeName wording an argument's type for that message.
 */
#include "ui/UIBehaviour.h"

#include "engine/Debug.h"
#include "engine/template/TemplateBinder.h"

namespace UIArgDetail {
std::string TypeName(const std::any& a) {
    if (!a.has_value()) return "empty value";
    return TemplateBinder::TypeName(a.type().name());
}
} // namespace UIArgDetail

bool UIBehaviour::InvokeShowArgs(const UIArgs& args) {
    // A screen without a typed method counts as success.
    if (!showArgs) return true;
    std::string error;
    if (showArgs(args, error)) return true;
    const std::string screen = gameObject() ? gameObject()->name : std::string("?");
    Debug::LogError("OnUIShowArgs of '" + screen + "' not called: " + error);
    return false;
}
