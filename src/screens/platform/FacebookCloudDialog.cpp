#include "screens/platform/FacebookCloudDialog.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/CloudSave.h"
#include "progress/GameModule.h"
#include "screens/platform/CloudDialogs.h"
#include "screens/platform/FacebookDeleteCloudDataDialog.h"
#include "screens/platform/FacebookLogoutDialog.h"
#include "storage/CacheFile.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"

void FacebookCloudDialog::Show() {
    CloudDialogs::Open(PATH);
}

void FacebookCloudDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/TxtLocalTime", txtLocalTime)
        .Bind("Panel/TxtCloudTime", txtCloudTime)
        .Bind("Panel/BtnUpload", btnUpload)
        .Bind("Panel/BtnDownload", btnDownload)
        .Bind("Panel/BtnDelete", btnDelete)
        .Bind("Panel/BtnSignOut", btnSignOut)
        .Bind("Panel/BtnCancel", btnCancel);
    Ref<FacebookCloudDialog> self(this);
    auto on = [self](void (FacebookCloudDialog::*action)()) {
        return [self, action] {
            if (self) (self.Get()->*action)();
        };
    };
    if (btnUpload) btnUpload->onClick.AddListener(on(&FacebookCloudDialog::BtnUpload));
    if (btnDownload) btnDownload->onClick.AddListener(on(&FacebookCloudDialog::BtnDownload));
    if (btnDelete) btnDelete->onClick.AddListener(on(&FacebookCloudDialog::BtnDelete));
    if (btnSignOut) btnSignOut->onClick.AddListener(on(&FacebookCloudDialog::BtnSignOut));
    if (btnCancel) btnCancel->onClick.AddListener(on(&FacebookCloudDialog::BtnCancel));
}

void FacebookCloudDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<FacebookCloudDialog>::OnUIShow(args);
    CloudSave::ClearUploadFlags();
    GameModule* game = Client::Ins ? Client::Ins->Game : nullptr;
    cloudTime = game ? game->LastUploadTime() / 1000 : 0;
    ShowTimes();
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    Ref<FacebookCloudDialog> self(this);
    CloudSave::CheckCloudTime([self](int64_t ms) {
        if (!self || !self->gameObject()->activeInHierarchy() || ms < 0) return;
        self->cloudTime = ms / 1000;
        self->ShowTimes();
    });
}

void FacebookCloudDialog::ShowTimes() {
    const CacheFile::FileInfo info = CacheFile::GetFileInfo(Client::SAVE_FILE);
    if (txtLocalTime) txtLocalTime->SetText(CloudDialogs::TimeText(info.exists ? info.modifiedUnix : 0));
    if (txtCloudTime) txtCloudTime->SetText(CloudDialogs::TimeText(cloudTime));
}

void FacebookCloudDialog::BtnUpload() {
    auto waiting = CloudDialogs::ShowWaiting();
    Ref<FacebookCloudDialog> self(this);
    CloudSave::Upload([self, waiting](bool) {
        CloudDialogs::CloseWaiting(waiting);
        if (self) CloudDialogs::CloseTop(self->gameObject());
    });
}

void FacebookCloudDialog::BtnDownload() {
    auto waiting = CloudDialogs::ShowWaiting();
    CloudSave::Download([waiting](bool) { CloudDialogs::CloseWaiting(waiting); });
}

void FacebookCloudDialog::BtnDelete() {
    FacebookDeleteCloudDataDialog::Show();
}

void FacebookCloudDialog::BtnSignOut() {
    FacebookLogoutDialog::Show();
}

void FacebookCloudDialog::BtnCancel() {
    CloudSave::ClearUploadFlags();
    CloudDialogs::CloseTop(gameObject());
}
