#pragma once
// The cloud copy of the save file through the host's social sign-in: the flows of the sign-in
// dialog and the cloud, delete and sign-out dialogs, as model operations the dialogs call (the main
// menu's cloud button chooses the dialog). Each answer of the host is read here; a missing result is a
// failure with its toast and the upload flags off. The game state's EventOnRefreshCloud /
// EventOnRefreshCloudFinish bracket every operation. The automatic upload after levels is
// GameModule::CheckCloudSave.
#include <cstdint>
#include <functional>
#include <string>

class CloudSave {
  public:
    // The one-time bonus of the first successful upload, coins.
    static constexpr int FIRST_UPLOAD_COINS = 300;
    static constexpr const char* SNS_NAME = "Facebook";

    enum class SignInResult {
        Failed,       // no account id: "UI_FACEBOOK_LOGIN_FAIL"
        Uploading,    // signed in, no cloud copy: the first upload runs, `uploaded` follows
        HasCloudCopy, // signed in and a cloud copy exists: the player chooses in the cloud dialog
    };
    static void SignIn(std::function<void(SignInResult)> done, std::function<void(bool)> uploaded = nullptr);

    // The full path of the local save file, what the host uploads and replaces.
    static std::string SaveFilePath();
    // The cloud copy's time (Unix ms), or -1 when there is none.
    static void CheckCloudTime(std::function<void(int64_t)> done);
    static void Upload(std::function<void(bool)> done);
    // On success the client restarts on the downloaded save.
    static void Download(std::function<void(bool)> done);
    static void Delete(std::function<void(bool)> done);
    static void SignOut();
    // The cloud dialog's cancel: both upload flags off.
    static void ClearUploadFlags();
};
