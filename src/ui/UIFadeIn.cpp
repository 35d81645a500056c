/*
 * Fades an image from black to clear, reached through a static reference so that screens can start
 * it without holding the object. The image stays disabled between fades.
 */
#include "ui/UIFadeIn.h"

#include "engine/ui/Image.h"

void Black::Awake() {
    Ins = this;
    image = GetComponent<Image>();
    if (!image) image = gameObject()->AddComponent<Image>();
    image->SetColor(Color{0, 0, 0, 0});
    image->SetRaycastTarget(false);
    image->SetEnabled(false);
}

void Black::OnDestroy() {
    // Another instance may have taken over `Ins` since, and must keep it.
    if (Ins.Get() == this) Ins = nullptr;
}

float Black::alpha() const {
    return image && image->enabled() ? image->alpha() : 0;
}

void Black::FadeIn(float seconds) {
    Black* black = Ins.Get();
    if (!black || !black->image) return;
    Image* image = black->image.Get();
    // Left running, the earlier fade would also write the alpha, and its completion would hide the
    // layer mid-fade.
    if (black->fade) black->fade->Kill();
    image->SetAlpha(1);
    image->SetEnabled(true);
    Ref<Image> target(image);
    black->fade =
        Tween::Fade(image, 0, seconds)->SetEase(Ease::Linear)->SetUpdate(true)->OnComplete([target] {
            if (target) target->SetEnabled(false);
        });
}

void UIFadeIn::OnUIShow(const UIArgs& args) {
    UIBehaviour::OnUIShow(args);
    if (!onlyOnResume) Black::FadeIn();
}

void UIFadeIn::OnUIResume(bool fromCover) {
    UIBehaviour::OnUIResume(fromCover);
    if (fromCover) Black::FadeIn();
}
