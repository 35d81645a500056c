#include "screens/platform/FacebookSignDialog.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "platform/CloudSave.h"
#include "platform/NativeModule.h"
#include "screens/platform/CloudDialogs.h"
#include "screens/platform/FacebookCloudDialog.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

void FacebookSignDialog::Show() {
    CloudDialogs::Open(PATH);
}

void FacebookSignDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Snow", snow)
        .Bind("Panel/BtnSignIn", btnSignIn)
        .Bind("Panel/BtnPrivacy", btnPrivacy)
        .Bind("Panel/BtnTerms", btnTerms)
        .Bind("Panel/BtnClose", btnClose);
    Ref<FacebookSignDialog> self(this);
    auto on = [self](void (FacebookSignDialog::*action)()) {
        return [self, action] {
            if (self) (self.Get()->*action)();
        };
    };
    if (btnSignIn) btnSignIn->onClick.AddListener(on(&FacebookSignDialog::BtnSignIn));
    if (btnPrivacy) btnPrivacy->onClick.AddListener(on(&FacebookSignDialog::BtnPrivacy));
    if (btnTerms) btnTerms->onClick.AddListener(on(&FacebookSignDialog::BtnTerms));
    if (btnClose) btnClose->onClick.AddListener(on(&FacebookSignDialog::BtnClose));
}

void FacebookSignDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<FacebookSignDialog>::OnUIShow(args);
    if (snow) snow->SetActive(false);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

void FacebookSignDialog::BtnSignIn() {
    auto waiting = CloudDialogs::ShowWaiting();
    Ref<FacebookSignDialog> self(this);
    CloudSave::SignIn(
        [self, waiting](CloudSave::SignInResult result) {
            if (result == CloudSave::SignInResult::Uploading) return; // the upload's answer closes
            if (self) CloudDialogs::CloseWaiting(waiting);
            if (result == CloudSave::SignInResult::HasCloudCopy) {
                if (self) CloudDialogs::CloseTop(self->gameObject());
                FacebookCloudDialog::Show();
            }
        },
        [self, waiting](bool) {
            if (self) CloudDialogs::CloseTop(self->gameObject());
            CloudDialogs::CloseWaiting(waiting);
        });
}

void FacebookSignDialog::BtnPrivacy() {
    if (Client::Ins && Client::Ins->Config) NativeModule::OpenNativeView(Client::Ins->Config->Privevy_URL);
}

void FacebookSignDialog::BtnTerms() {
    if (Client::Ins && Client::Ins->Config) NativeModule::OpenNativeView(Client::Ins->Config->Terms_URL);
}

void FacebookSignDialog::BtnClose() {
    CloudDialogs::CloseTop(gameObject());
}
