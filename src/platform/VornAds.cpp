#include "platform/VornAds.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "engine/render/Texture.h"
#include "platform/HttpManager.h"
#include "platform/NativeModule.h"
#include "platform/ServiceText.h"
#include "storage/CacheFile.h"

#include <qrencode.h>

#include <filesystem>

namespace {

std::string AdBaseURL() {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config->AdServiceURL : std::string();
}

std::string VornAppID() {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config->VornAppID : std::string();
}

using ServiceText::Printable;

} // namespace

void VornAds::Request(const char* path, const std::vector<std::pair<std::string, std::string>>& form,
                      Answer onDone) {
    const std::string base = AdBaseURL();
    if (base.empty()) {
        onDone(std::string("no cross-promotion service address is set"), nullptr);
        return;
    }
    HttpManager::Ins().SimplePost(
        base + path, form,
        [onDone = std::move(onDone)](const std::optional<std::string>& error, const HttpResponse& r) {
            if (error) {
                Debug::LogWarning("[VornAds] request failed: " + Printable(*error));
                onDone(Printable(*error), nullptr);
                return;
            }
            JObjectPtr answer = JObject::OptParse(r.body, nullptr);
            if (!answer) {
                onDone(std::string(EMPTY_ANSWER), nullptr);
                return;
            }
            if (answer->Get("code")->OptInt(0) != 1) {
                onDone(Printable(answer->Get("msg")->OptString()), nullptr);
                return;
            }
            onDone(std::nullopt, answer->Get("data"));
        });
}

void VornAds::GetAd(std::function<void(bool)> onDone) {
    Request(GET_AD_PATH, {{"app_id", VornAppID()}, {"udid", NativeModule::GetDeviceID()}},
            [slot = std::weak_ptr(current),
             onDone = std::move(onDone)](const std::optional<std::string>& error, const JTokenPtr& data) {
                if (error || !data || !data->IsObject()) {
                    Debug::LogWarning("[VornAds] no ad: " +
                                      (error ? *error : std::string("the answer holds no ad")));
                    if (onDone) onDone(false);
                    return;
                }
                auto info = std::make_shared<VornAdInfo>();
                info->self = info;
                info->ID = data->Get("id")->OptInt(0);
                const int type = data->Get("type")->OptInt(1);
                info->ADType = type == 2 ? VornAdType::View : VornAdType::Install;
                info->ADUrl = data->Get("url")->OptString();
                info->ImageUrl = data->Get("img")->OptString();
                info->IsRewarded = data->Get("rewarded")->OptBool(false);
                // The id is a number, so the cache path cannot leave its folder.
                info->texturePath = "ADImages/" + std::to_string(info->ID);
                if (auto live = slot.lock()) *live = info;
                if (onDone) onDone(true);
            });
}

void VornAdInfo::GetReward(std::function<void(bool)> onDone) {
    std::weak_ptr<VornAdInfo> weak = self;
    VornAds::Request(
        VornAds::GET_REWARD_PATH,
        {{"app_id", VornAppID()}, {"udid", NativeModule::GetDeviceID()}, {"adv_id", std::to_string(ID)}},
        [weak, onDone = std::move(onDone)](const std::optional<std::string>& error, const JTokenPtr& data) {
            if (error) {
                Notices::Tip(*error);
                if (onDone) onDone(false);
                return;
            }
            if (auto info = weak.lock()) info->IsRewarded = true;
            if (onDone) onDone(data && data->Get("reward")->OptBool(false));
        });
}

void VornAdInfo::LoadADTextureAysnc(std::function<void()> onDone) {
    if (ADTexture || ImageUrl.empty()) {
        if (onDone) onDone();
        return;
    }
    auto finish = [weak = self, onDone](std::shared_ptr<Texture> picture) {
        if (auto info = weak.lock()) {
            info->ADTexture = std::move(picture);
            if (!info->ADUrl.empty()) info->QRCodeTexture = MakeQRCode(info->ADUrl);
        }
        if (onDone) onDone();
    };
    const std::string cached = CacheFile::RootDir() + texturePath;
    std::error_code ec;
    if (std::filesystem::is_regular_file(cached, ec)) {
        if (auto picture = Texture::LoadFile(cached)) {
            finish(std::move(picture));
            return;
        }
        std::filesystem::remove(cached, ec);
    }
    const std::string path = texturePath;
    HttpManager::Ins().Get(
        ImageUrl,
        [path, finish, onDone](const std::optional<std::string>& error, const HttpResponse& response) {
            if (error) {
                Debug::LogWarning("Download Texture Fail! Error:" + Printable(*error));
                if (onDone) onDone();
                return;
            }
            // Written aside first: a body that is not a picture never takes the cache's name.
            const std::string part = path + ".part";
            if (!CacheFile::Save(part, response.body)) {
                if (onDone) onDone();
                return;
            }
            std::error_code ec;
            auto picture = Texture::LoadFile(CacheFile::RootDir() + part);
            if (!picture) {
                std::filesystem::remove(CacheFile::RootDir() + part, ec);
                Debug::LogWarning("Download Texture Fail! Error:the download is not a picture");
                if (onDone) onDone();
                return;
            }
            std::filesystem::rename(CacheFile::RootDir() + part, CacheFile::RootDir() + path, ec);
            finish(std::move(picture));
        },
        nullptr, HttpManager::SIMPLE_TIME_OUT);
}

std::shared_ptr<Texture> VornAdInfo::MakeQRCode(const std::string& text, int scale) {
    if (text.empty() || text.size() > MAX_QR_TEXT) {
        Debug::LogWarning("[VornAds] no QR picture: the address is empty or longer than " +
                          std::to_string(MAX_QR_TEXT) + " bytes");
        return nullptr;
    }
    QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_L);
    if (!code) {
        Debug::LogWarning("[VornAds] no QR picture: the address cannot be encoded");
        return nullptr;
    }
    const int quiet = 2;
    const int modules = code->width + 2 * quiet;
    const int size = modules * scale;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            if (!(code->data[y * code->width + x] & 1)) continue;
            for (int py = 0; py < scale; ++py)
                for (int px = 0; px < scale; ++px) {
                    size_t at =
                        (static_cast<size_t>((y + quiet) * scale + py) * size + (x + quiet) * scale + px) * 4;
                    rgba[at] = rgba[at + 1] = rgba[at + 2] = 0;
                }
        }
    QRcode_free(code);
    return Texture::FromPixels(size, size, std::move(rgba), "QRCode");
}
