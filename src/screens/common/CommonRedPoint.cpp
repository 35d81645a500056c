#include "screens/common/CommonRedPoint.h"

#include "engine/GameObject.h"

void CommonRedPoint::Bind(TemplateBinder& b) {
    b.Bind("Dot", goRedPoint);
}

void CommonRedPoint::SetData(NotifyMark* notifyMark) {
    if (!notifyMark) {
        Detach();
        mark = nullptr;
        Show(false);
        return;
    }
    Detach();
    mark = notifyMark;
    Attach();
}

void CommonRedPoint::OnEnable() {
    if (!mark) {
        Show(false);
        return;
    }
    Attach();
}

void CommonRedPoint::OnDisable() {
    Detach();
    mark = nullptr;
}

void CommonRedPoint::OnDestroy() {
    Detach();
}

void CommonRedPoint::Attach() {
    if (hasAdd || !mark) return;
    // Made here rather than in Awake: the screen may bind its dots before their Awake runs.
    if (!listener) {
        Ref<CommonRedPoint> self(this);
        listener = NotifyMark::Listener([self](bool on) {
            if (self) self->Show(on);
        });
    }
    hasAdd = true;
    mark->AddListener(listener); // calls the listener at once with the mark's state
}

void CommonRedPoint::Detach() {
    if (!hasAdd) return;
    if (mark) mark->RemoveListener(listener);
    hasAdd = false;
}

void CommonRedPoint::Show(bool on) {
    if (goRedPoint && goRedPoint->activeSelf() != on) goRedPoint->SetActive(on);
}
