#pragma once
// The client of the maker's account service: automatic, visitor, name-and-password log-in,
// registration and identity-card binding, as form posts to ClientConfig::AccountServiceURL (20 s
// time-out each). The user name and the agreement flag live in the preference store; the password
// only in the platform's protected storage (SecretStore), never in the preference file or the log.
// State is process-wide. Main thread only.
#include "json/JToken.h"

#include <functional>
#include <string>

class TalPassLogin {
  public:
    using LoginCallback = std::function<void(const JObjectPtr& loginData)>;

    static constexpr const char* VERSION = "1000000";
    static constexpr const char* SERVICE_NAME = "vorn";
    static constexpr const char* USERNAME_KEY = "TalPass_Username";
    static constexpr const char* PASSWORD_KEY = "TalPass_Password";
    static constexpr const char* USER_AGREE_KEY = "TalPass_UserAgree";
    static constexpr const char* LOGIN_TIP = "本游戏适合年满6周岁以上的用户使用，请合理控制游戏时间";
    // Paths under the service's base address.
    static constexpr const char* QUICK_LOGIN_PATH = "/ucenter/user/login_with_visitor";
    static constexpr const char* LOGIN_PATH = "/ucenter/user/login_with_username";
    static constexpr const char* REGISTER_PATH = "/ucenter/user/register_with_username";
    static constexpr const char* BIND_CARD_PATH = "/ucenter/user/bind_card";
    static constexpr const char* RESET_PASSWORD_PAGE = "/ucenter/user/reset_password.html";
    static constexpr const char* LICENSE_PAGE = "/ucenter/user/license.html";
    static constexpr const char* PRIVACY_PAGE = "/ucenter/user/privacy.html";
    // Longest user name, password, card holder's name or card number taken from a field (bytes).
    static constexpr size_t MAX_FIELD = 64;

    static inline std::string AppID;
    static inline std::string OpenID;
    static inline std::string Token;
    static inline bool isBindCard = false;

    static std::string Username();
    static std::string Password();
    static bool UserAgree();
    static void SetUserAgree(bool agree);

    // Logs in with the stored name and password; none at once (no request) when either is empty.
    static void AutoLogin(LoginCallback cb);
    static void QuickLogin(LoginCallback cb);
    static void Login(const std::string& username, const std::string& password, LoginCallback cb);
    static void Register(const std::string& username, const std::string& password, LoginCallback cb);
    static void BindCard(const std::string& cardName, const std::string& cardID,
                         std::function<void(bool)> cb);
    // The address of the reset-password page.
    static std::string FindPassword();
    static std::string PageURL(const char* page);

    // The field checks of the account screen: the toast key of the first failed check, or empty.
    static std::string CheckLogin(bool agreed, const std::string& username, const std::string& password);
    static std::string CheckRegister(bool agreed, const std::string& username, const std::string& password,
                                     const std::string& repeated);
    static std::string CheckBindCard(const std::string& name, const std::string& number);
    static bool IsUserName(const std::string& text);
    static bool IsPassword(const std::string& text);
    static bool IsCardName(const std::string& text);
    static bool IsCardNumber(const std::string& text);

    // A service text made fit for a toast or the log: control characters dropped, at most 200 bytes
    // (never splitting a UTF-8 character).
    static std::string Printable(const std::string& text);
};
