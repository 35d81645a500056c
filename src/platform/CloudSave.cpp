#include "platform/CloudSave.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "storage/CacheFile.h"

namespace {

GameModule* Game() {
    return Client::Ins ? Client::Ins->Game : nullptr;
}

PlayerModule* Player() {
    return Client::Ins ? Client::Ins->Player : nullptr;
}

void Save() {
    if (Client::Ins) Client::Ins->Save();
}

void SetFlags(bool autoUpload, bool uploadSuccess) {
    if (GameModule* game = Game()) {
        game->IsAutoUpload = autoUpload;
        game->IsUpLoadSuccess = uploadSuccess;
    }
}

void SignedOut() {
    SetFlags(false, false);
    NativeModule::Logout();
    if (GameModule* game = Game()) game->IsLoggedIn = false;
    if (Client::Ins && Client::Ins->Config) Client::Ins->Config->IsConnectSNS = false;
    if (PlayerModule* player = Player()) player->UID.clear();
    GameModule::EventOnRefreshCloudFinish.Trigger();
    Save();
}

} // namespace

std::string CloudSave::SaveFilePath() {
    return CacheFile::RootDir() + Client::SAVE_FILE;
}

void CloudSave::SignIn(std::function<void(SignInResult)> done, std::function<void(bool)> uploaded) {
    NativeModule::ConnectSNS(SNS_NAME, [done, uploaded](const JObjectPtr& result) {
        PlayerModule* player = Player();
        std::string uid = result ? result->Get("UID")->OptString() : std::string();
        if (player) {
            player->UID = uid;
            Save();
        }
        if (uid.empty()) {
            Notices::Tip("UI_FACEBOOK_LOGIN_FAIL");
            if (done) done(SignInResult::Failed);
            return;
        }
        if (Client::Ins && Client::Ins->Config) Client::Ins->Config->IsConnectSNS = true;
        Notices::Tip("UI_FACEBOOK_LOGIN_SUCCESS");
        NativeModule::CheckCloudArchive(SaveFilePath(), [done, uploaded, uid](const JObjectPtr& copy) {
            if (copy) {
                GameModule::EventOnRefreshCloudFinish.Trigger();
                if (done) done(SignInResult::HasCloudCopy);
                return;
            }
            StatEvent::SaceLoadFacebookFirstFinish.Trigger();
            StatEvent::SaceLoadFirstFinish.Trigger({"ID", uid});
            if (done) done(SignInResult::Uploading);
            Upload(uploaded);
        });
    });
}

void CloudSave::CheckCloudTime(std::function<void(int64_t)> done) {
    NativeModule::CheckCloudArchive(SaveFilePath(), [done](const JObjectPtr& result) {
        if (done) done(result ? result->Get("UpdatedTime")->OptLong(0) : -1);
    });
}

void CloudSave::Upload(std::function<void(bool)> done) {
    GameModule::EventOnRefreshCloud.Trigger();
    NativeModule::UploadCloudArchive(SaveFilePath(), [done](const JObjectPtr& result) {
        GameModule* game = Game();
        if (result) {
            if (game) {
                game->LastUploadTime(result->Get("UpdatedTime")->OptLong(0));
                game->IsAutoUpload = game->IsUpLoadSuccess = true;
            }
            Notices::Tip("UI_FACEBOOK_UPLOAD_SUCCESS");
            if (game && !game->IsGetCoin) {
                game->IsGetCoin = true;
                if (PlayerModule* player = Player()) player->AddCoin(FIRST_UPLOAD_COINS);
            }
            Save();
        } else {
            SetFlags(false, false);
            Notices::Tip("UI_FACEBOOK_UPLOAD_FAIL");
        }
        GameModule::EventOnRefreshCloudFinish.Trigger();
        if (done) done(result != nullptr);
    });
}

void CloudSave::Download(std::function<void(bool)> done) {
    GameModule::EventOnRefreshCloud.Trigger();
    NativeModule::DownloadCloudArchive(SaveFilePath(), [done](const JObjectPtr& result) {
        if (!result) {
            SetFlags(false, false);
            Notices::Tip("UI_FACEBOOK_DOWNLOAD_FAIL");
            if (done) done(false);
            return;
        }
        // The downloaded save replaces everything in memory, so nothing of this session is saved
        // over it: the upload flags and the paid bonus are written into the downloaded document
        // itself, and the cloud time goes to the preference store.
        if (GameModule* game = Game()) game->LastUploadTime(result->Get("DownloadTime")->OptLong(0));
        if (auto text = CacheFile::Read(Client::SAVE_FILE)) {
            if (JObjectPtr doc = JObject::OptParse(*text, nullptr)) {
                JObjectPtr modGame = doc->Get("ModGame")->GetObject();
                if (!modGame) {
                    modGame = JObject::New();
                    doc->Set("ModGame", modGame);
                }
                for (const char* flag : {"IsAutoUpload", "IsUpLoadSuccess", "IsGetCoin"})
                    modGame->Set(flag, JToken::Create(true));
                CacheFile::Save(Client::SAVE_FILE, doc->ToString());
            }
        }
        Notices::Tip("UI_FACEBOOK_DOWNLOAD_SUCCESS");
        if (done) done(true);
        if (Client::Ins) Client::Ins->RestartGame();
    });
}

void CloudSave::Delete(std::function<void(bool)> done) {
    NativeModule::RemoveCloudArchive(SaveFilePath(), [done](const JObjectPtr& result) {
        if (!result) {
            Notices::Tip("UI_FACEBOOK_DELETEDATA_FALL");
            if (done) done(false);
            return;
        }
        SignedOut();
        Notices::Tip("UI_FACEBOOK_DELETEDATA_SUCCESS");
        GameModule::EventOnRefreshCloud.Trigger();
        if (done) done(true);
    });
}

void CloudSave::SignOut() {
    SignedOut();
    Notices::Tip("UI_FACEBOOKLOGOUTDIALOG");
}

void CloudSave::ClearUploadFlags() {
    SetFlags(false, false);
}
