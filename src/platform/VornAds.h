#pragma once
// The maker's cross-promotion ads (TV mode): one ad fetched from the ad service
// (ClientConfig::AdServiceURL) by form posts, its picture cached under "ADImages/" in the data
// folder, and a QR picture of its address drawn with libqrencode. Main thread only.
#include "json/JToken.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Texture;

enum class VornAdType { Install = 1, View = 2 };

class VornAdInfo {
  public:
    // The longest address a QR picture is made of (bytes); longer ones get none (logged).
    static constexpr size_t MAX_QR_TEXT = 1024;

    int ID = 0;
    VornAdType ADType = VornAdType::Install;
    std::string ADUrl;
    std::string ImageUrl;
    bool IsRewarded = false;
    std::shared_ptr<Texture> ADTexture;
    std::shared_ptr<Texture> QRCodeTexture;
    // Relative to the data folder: "ADImages/<ID>".
    std::string texturePath;

    // Claims the ad's reward; onDone(the service's "reward"), false after a failure toast.
    void GetReward(std::function<void(bool)> onDone);
    // Loads the picture (cache, else download) and makes the QR picture; onDone when finished.
    void LoadADTextureAysnc(std::function<void()> onDone);

    // The QR code of `text`, dark modules black on white with a quiet zone of 2 modules, `scale`
    // pixels a module; null (logged) when the text is empty, too long or cannot be encoded.
    static std::shared_ptr<Texture> MakeQRCode(const std::string& text, int scale = 8);

  private:
    // Keeps this ad alive across a picture download.
    std::weak_ptr<VornAdInfo> self;
    friend class VornAds;
};

class VornAds {
  public:
    static constexpr const char* GET_AD_PATH = "/api/Adv/get_adv";
    static constexpr const char* GET_REWARD_PATH = "/api/Adv/get_adv_reward";
    static constexpr const char* EMPTY_ANSWER = "返回值为空";

    // Fetches one ad; on success it replaces Current (onDone(true)), else the previous stays.
    void GetAd(std::function<void(bool)> onDone = nullptr);
    std::shared_ptr<VornAdInfo> Current() const { return *current; }

    // The shared request of the ad service: onDone(error text or none, "data" of a "code" 1 answer).
    using Answer = std::function<void(const std::optional<std::string>& error, const JTokenPtr& data)>;
    static void Request(const char* path, const std::vector<std::pair<std::string, std::string>>& form,
                        Answer onDone);

  private:
    // Shared with pending fetches, which find it gone when this client was destroyed meanwhile.
    std::shared_ptr<std::shared_ptr<VornAdInfo>> current = std::make_shared<std::shared_ptr<VornAdInfo>>();
};
