#pragma once
// The cloud dialog ("UI/Menu/FacebookCloudDialog"): the local save's and the cloud copy's times,
// upload, download (the client restarts on the downloaded save), delete and sign-out (their
// confirmation dialogs), cancel.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <cstdint>

class Button;
class Text;
class Transform;

class FacebookCloudDialog : public SingleUiBehaviour<FacebookCloudDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/FacebookCloudDialog";
    static void Show();

    Ref<Transform> content;
    Ref<Text> txtLocalTime, txtCloudTime;
    Ref<Button> btnUpload, btnDownload, btnDelete, btnSignOut, btnCancel;
    // Unix seconds of the cloud copy as last known; 0 for none.
    int64_t cloudTime = 0;

    void BtnUpload();
    void BtnDownload();
    void BtnDelete();
    void BtnSignOut();
    void BtnCancel();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    void ShowTimes();
};
