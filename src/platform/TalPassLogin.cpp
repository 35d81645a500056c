#include "platform/TalPassLogin.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "platform/HttpManager.h"
#include "platform/NativeModule.h"
#include "platform/ServiceText.h"
#include "platform/host/SecretStore.h"
#include "storage/PlayerPrefsAES.h"

#include <regex>

namespace {

std::string AccountBaseURL() {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config->AccountServiceURL : std::string();
}

bool HasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Posts a form to the service; a missing address ends like a transport error.
void PostForm(const char* path, const HttpManager::Form& form, HttpManager::DoneCallback done) {
    const std::string base = AccountBaseURL();
    if (base.empty()) {
        Debug::LogWarning("[TalPass] no account service address is set");
        done(std::string("no account service address is set"), HttpResponse{});
        return;
    }
    HttpManager::Ins().SimplePost(base + path, form, std::move(done));
}

// The shared reading of the three log-in answers.
HttpManager::DoneCallback LoginAnswer(TalPassLogin::LoginCallback cb) {
    return [cb = std::move(cb)](const std::optional<std::string>& error, const HttpResponse& response) {
        if (error) {
            Debug::LogWarning("[TalPass] log-in request failed: " + TalPassLogin::Printable(*error));
            Notices::Tip("GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK_1");
            if (cb) cb(nullptr);
            return;
        }
        JObjectPtr answer = JObject::OptParse(response.body);
        const int code = answer->Get("code")->OptInt(-1);
        if (code != 0) {
            const std::string* msg = answer->Get("msg")->GetString();
            if (msg && !TalPassLogin::Printable(*msg).empty())
                Notices::Tip(TalPassLogin::Printable(*msg));
            else
                Notices::Tip("GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK");
            if (cb) cb(nullptr);
            return;
        }
        JTokenPtr data = answer->Get("data");
        const std::string username = data->Get("username")->OptString(TalPassLogin::Username());
        PlayerPrefsAES::SetString(TalPassLogin::USERNAME_KEY, username);
        const std::string password = data->Get("password")->OptString(TalPassLogin::Password());
        SecretStore::Store(TalPassLogin::PASSWORD_KEY, password);
        TalPassLogin::OpenID = data->Get("open_id")->OptString();
        TalPassLogin::Token = data->Get("token")->OptString();
        TalPassLogin::isBindCard = data->Get("id_card")->OptBool(false);
        JObjectPtr loginData = JObject::New();
        loginData->Add("type", TalPassLogin::SERVICE_NAME);
        loginData->Add("appid", TalPassLogin::AppID);
        loginData->Add("openid", TalPassLogin::OpenID);
        loginData->Add("token", TalPassLogin::Token);
        if (cb) cb(loginData);
    };
}

// Decodes UTF-8 into code points; false on a malformed sequence.
bool CodePoints(const std::string& text, std::u32string& out) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
        char32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

} // namespace

std::string TalPassLogin::Username() {
    return PlayerPrefsAES::GetString(USERNAME_KEY);
}

std::string TalPassLogin::Password() {
    return SecretStore::Lookup(PASSWORD_KEY).value_or("");
}

bool TalPassLogin::UserAgree() {
    return PlayerPrefsAES::GetInt(USER_AGREE_KEY, 0) != 0;
}

void TalPassLogin::SetUserAgree(bool agree) {
    PlayerPrefsAES::SetInt(USER_AGREE_KEY, agree ? 1 : 0);
}

void TalPassLogin::AutoLogin(LoginCallback cb) {
    const std::string username = Username();
    const std::string password = Password();
    if (username.empty() || password.empty()) {
        if (cb) cb(nullptr);
        return;
    }
    Login(username, password, std::move(cb));
}

void TalPassLogin::QuickLogin(LoginCallback cb) {
    PostForm(QUICK_LOGIN_PATH,
             {{"appid", AppID}, {"device", NativeModule::GetDeviceID()}, {"version", VERSION}},
             LoginAnswer(std::move(cb)));
}

void TalPassLogin::Login(const std::string& username, const std::string& password, LoginCallback cb) {
    if (username.size() > MAX_FIELD || password.size() > MAX_FIELD || HasControl(username) ||
        HasControl(password)) {
        Debug::LogWarning(
            "[TalPass] log-in refused: the user name or password is too long or holds control characters");
        Notices::Tip("UI_TALPASSUI_DOLOGIN");
        if (cb) cb(nullptr);
        return;
    }
    PostForm(LOGIN_PATH,
             {{"username", username},
              {"pwd", password},
              {"appid", AppID},
              {"device", NativeModule::GetDeviceID()},
              {"version", VERSION}},
             LoginAnswer(std::move(cb)));
}

void TalPassLogin::Register(const std::string& username, const std::string& password, LoginCallback cb) {
    if (!IsUserName(username) || !IsPassword(password)) {
        Notices::Tip(!IsUserName(username) ? "UI_TALPASSUI_DOREGISTER_1" : "UI_TALPASSUI_DOREGISTER_2");
        if (cb) cb(nullptr);
        return;
    }
    PostForm(REGISTER_PATH,
             {{"username", username},
              {"pwd", password},
              {"appid", AppID},
              {"device", NativeModule::GetDeviceID()},
              {"version", VERSION}},
             LoginAnswer(std::move(cb)));
}

void TalPassLogin::BindCard(const std::string& cardName, const std::string& cardID,
                            std::function<void(bool)> cb) {
    if (!IsCardName(cardName) || !IsCardNumber(cardID)) {
        isBindCard = false;
        if (cb) cb(false);
        return;
    }
    PostForm(BIND_CARD_PATH, {{"cardname", cardName}, {"cardid", cardID}, {"token", Token}},
             [cb = std::move(cb)](const std::optional<std::string>& error, const HttpResponse& response) {
                 isBindCard = false;
                 if (error) {
                     Notices::Tip(Printable(*error));
                 } else {
                     JObjectPtr answer = JObject::OptParse(response.body);
                     const int code = answer->Get("code")->OptInt(-1);
                     isBindCard = code == 0;
                     if (code != 0) {
                         const std::string* msg = answer->Get("msg")->GetString();
                         Notices::Tip(msg && !Printable(*msg).empty() ? Printable(*msg)
                                                                      : std::string("实名认证失败"));
                     }
                 }
                 if (cb) cb(isBindCard);
             });
}

std::string TalPassLogin::PageURL(const char* page) {
    return AccountBaseURL() + page;
}

std::string TalPassLogin::FindPassword() {
    return PageURL(RESET_PASSWORD_PAGE);
}

std::string TalPassLogin::CheckLogin(bool agreed, const std::string& username, const std::string& password) {
    if (!agreed) return "UI_TALPASSUI_DOCHECK";
    if (username.empty()) return "UI_TALPASSUI_DOLOGIN";
    if (password.empty()) return "UI_TALPASSUI_DOLOGIN_1";
    return {};
}

std::string TalPassLogin::CheckRegister(bool agreed, const std::string& username, const std::string& password,
                                        const std::string& repeated) {
    if (!agreed) return "UI_TALPASSUI_DOCHECK";
    if (username.empty()) return "UI_TALPASSUI_DOLOGIN";
    if (password.empty()) return "UI_TALPASSUI_DOLOGIN_1";
    if (repeated.empty()) return "UI_TALPASSUI_DOREGISTER";
    if (!IsUserName(username)) return "UI_TALPASSUI_DOREGISTER_1";
    if (!IsPassword(password)) return "UI_TALPASSUI_DOREGISTER_2";
    if (password != repeated) return "UI_TALPASSUI_DOREGISTER_3";
    return {};
}

std::string TalPassLogin::CheckBindCard(const std::string& name, const std::string& number) {
    if (name.empty()) return "请输入姓名";
    if (!IsCardName(name)) return "您输入的姓名不正确";
    if (number.empty()) return "请输入身份证号";
    if (!IsCardNumber(number)) return "您输入的身份证号不正确";
    return {};
}

bool TalPassLogin::IsUserName(const std::string& text) {
    static const std::regex pattern("^[a-zA-Z0-9_]{6,16}$");
    return text.size() <= MAX_FIELD && std::regex_match(text, pattern);
}

bool TalPassLogin::IsPassword(const std::string& text) {
    static const std::regex pattern("^[A-Za-z0-9+=-_.,<>?]{6,16}$");
    return text.size() <= MAX_FIELD && std::regex_match(text, pattern);
}

bool TalPassLogin::IsCardName(const std::string& text) {
    std::u32string cps;
    if (text.size() > MAX_FIELD * 2 || !CodePoints(text, cps)) return false;
    if (cps.size() < 2 || cps.size() > 20) return false;
    for (char32_t c : cps) {
        bool ok = (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0xF900 && c <= 0xFA2D) || c == 0x00B7 || c == 's';
        if (!ok) return false;
    }
    return true;
}

// The older form has 15 digits: area (6), year (2), month, day and a 3-digit sequence number.
bool TalPassLogin::IsCardNumber(const std::string& text) {
    static const std::regex pattern(
        "^[1-9]\\d{5}(18|19|([23]\\d))\\d{2}((0[1-9])|(10|11|12))(([0-2][1-9])|10|20|30|31)\\d{3}[0-9Xx]$|"
        "^[1-9]\\d{5}\\d{2}((0[1-9])|(10|11|12))(([0-2][1-9])|10|20|30|31)\\d{3}$");
    return text.size() <= MAX_FIELD && std::regex_match(text, pattern);
}

std::string TalPassLogin::Printable(const std::string& text) {
    return ServiceText::Printable(text);
}
