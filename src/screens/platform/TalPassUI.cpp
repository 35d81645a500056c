#include "screens/platform/TalPassUI.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "platform/NativeModule.h"
#include "platform/TalPassLogin.h"
#include "platform/VornAds.h"
#include "screens/common/Navigator.h"
#include "screens/platform/WaitTip.h"
#include "ui/Localization.h"

namespace {

constexpr const char* TALPASS_BACKDROP = "UI/Menu/AlphaBlock";

// What the next shown screen takes (Show's arguments).
struct Pending {
    TalPassUI::LoginCallback onLogin;
    TalPassUIType type = TalPassUIType::Login;
    std::function<void(TalPassUI*)> onCallBack;
};
Pending pending;

bool IsBaseOrGoogle(const std::string& typeName) {
    return typeName.find("base") != std::string::npos || typeName.find("google") != std::string::npos;
}

const ClientConfig* TalPassConfig() {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config.get() : nullptr;
}

std::string Field(const Ref<InputField>& field) {
    return field ? field->text() : std::string();
}

} // namespace

void TalPassUI::Show(const std::string& appID, LoginCallback onLogin, TalPassUIType type,
                     std::function<void(TalPassUI*)> onCallBack) {
    if (!Navigator::Active()) {
        Debug::LogError("TalPassUI.Show: no screen stack");
        if (onLogin) onLogin(nullptr);
        return;
    }
    if (!appID.empty()) TalPassLogin::AppID = appID;
    pending = {std::move(onLogin), type, std::move(onCallBack)};
    Navigator::Active()->OverlayWith({TALPASS_BACKDROP, PATH});
}

void TalPassUI::Bind(TemplateBinder& b) {
    b.Bind("Panel/Login", loginPanel)
        .Bind("Panel/Register", registerPanel)
        .Bind("Panel/FindPassword", findPasswordPanel)
        .Bind("Panel/BindCard", bindCardPanel)
        .Bind("Panel/About", aboutPanel)
        .Bind("Panel/Login/User", loginUser)
        .Bind("Panel/Login/Password", loginPassword)
        .Bind("Panel/Login/Agree", loginAgree)
        .Bind("Panel/Login/BtnFindPassword", btnFindPassword)
        .Bind("Panel/Register/User", registerUser)
        .Bind("Panel/Register/Password", registerPassword)
        .Bind("Panel/Register/Repeat", registerRepeat)
        .Bind("Panel/Register/Agree", registerAgree)
        .Bind("Panel/Register/AgreeTip", agreeTip)
        .Bind("Panel/FindPassword/QRCode", qrCode)
        .Bind("Panel/BindCard/Name", cardName)
        .Bind("Panel/BindCard/Number", cardNumber)
        .Bind("Panel/About/BtnFeedBack", btnFeedBack)
        .Bind("Panel/Notice", notice)
        .Bind("Panel/Version", version)
        .Bind("Panel/DecoChinese", decoChinese)
        .Bind("Panel/DecoOther", decoOther);
    // Each field shows its text through its child "Text".
    for (const Ref<InputField>& field :
         {loginUser, loginPassword, registerUser, registerPassword, registerRepeat, cardName, cardNumber})
        if (field)
            if (Transform* child = field->gameObject()->transform()->Find("Text"))
                field->SetTextComponent(child->gameObject()->GetComponent<Text>());
    Ref<TalPassUI> self(this);
    auto on = [self](void (TalPassUI::*action)()) {
        return [self, action] {
            if (self) (self.Get()->*action)();
        };
    };
    const std::pair<const char*, void (TalPassUI::*)()> buttons[] = {
        {"Panel/BtnClose", &TalPassUI::DoClose},
        {"Panel/Login/BtnLogin", &TalPassUI::DoLogin},
        {"Panel/Login/BtnQuick", &TalPassUI::DoQuickLogin},
        {"Panel/Login/BtnToRegister", &TalPassUI::ShowRegister},
        {"Panel/Login/BtnFindPassword", &TalPassUI::DoFindPassword},
        {"Panel/Register/BtnRegister", &TalPassUI::DoRegister},
        {"Panel/Register/BtnToLogin", &TalPassUI::ShowLogin},
        {"Panel/FindPassword/BtnBack", &TalPassUI::ShowLogin},
        {"Panel/BindCard/BtnBind", &TalPassUI::DoBindCard},
        {"Panel/About/BtnFeedBack", &TalPassUI::DoFeedBack},
        {"Panel/About/BtnTerms", &TalPassUI::DoTerms},
        {"Panel/About/BtnPrivacy", &TalPassUI::DoPrivacy},
    };
    for (const auto& [path, action] : buttons) {
        Ref<Button> button;
        b.Bind(path, button);
        if (button) button->onClick.AddListener(on(action));
    }
}

void TalPassUI::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<TalPassUI>::OnUIShow(args);
    WaitTip::Hide();
    Pending taken = std::exchange(pending, {});
    OnLogin = std::move(taken.onLogin);
    loginData = nullptr;
    uiType = taken.type;
    if (taken.onCallBack) taken.onCallBack(this);
    for (const Ref<GameObject>& panel : {loginPanel, registerPanel, findPasswordPanel, aboutPanel})
        if (panel) panel->SetActive(false);
    const ClientConfig* config = TalPassConfig();
    const std::string typeName = config ? config->TypeName : std::string();
    if (btnFindPassword)
        btnFindPassword->SetActive(config && config->SupportQRCode && !IsBaseOrGoogle(typeName));
    if (notice) {
        notice->gameObject()->SetActive(config && config->TVMode);
        notice->SetText(TalPassLogin::LOGIN_TIP);
    }
    const LanguageEnum lang = Localization::Language();
    const bool chinese = lang == LanguageEnum::zh || lang == LanguageEnum::zht;
    if (decoChinese) decoChinese->SetActive(chinese);
    if (decoOther) decoOther->SetActive(!chinese);
    if (loginUser) loginUser->SetTextWithoutNotify(TalPassLogin::Username());
    if (loginPassword) loginPassword->SetTextWithoutNotify(TalPassLogin::Password());
    if (version) version->SetText("v" + (config ? config->Version : std::string()) + "\n" + VersionNote);
    ShowUI(uiType);
}

void TalPassUI::ShowUI(TalPassUIType type) {
    uiType = type;
    const bool agreed = TalPassLogin::UserAgree();
    if (loginAgree) loginAgree->SetIsOnWithoutNotify(agreed);
    if (registerAgree) registerAgree->SetIsOnWithoutNotify(agreed);
    const std::pair<const Ref<GameObject>*, TalPassUIType> panels[] = {
        {&loginPanel, TalPassUIType::Login},
        {&registerPanel, TalPassUIType::Register},
        {&findPasswordPanel, TalPassUIType::FindPassword},
        {&bindCardPanel, TalPassUIType::BindCard},
        {&aboutPanel, TalPassUIType::About},
    };
    for (const auto& [panel, which] : panels)
        if (*panel) (*panel)->SetActive(which == type);
}

void TalPassUI::ShowLogin() {
    ShowUI(TalPassUIType::Login);
}

void TalPassUI::ShowRegister() {
    ShowUI(TalPassUIType::Register);
    const ClientConfig* config = TalPassConfig();
    if (agreeTip) agreeTip->SetActive(!IsBaseOrGoogle(config ? config->TypeName : std::string()));
}

void TalPassUI::ShowFindPassword() {
    ShowUI(TalPassUIType::FindPassword);
    qrTexture = VornAdInfo::MakeQRCode(TalPassLogin::FindPassword());
    if (qrCode) qrCode->SetTexture(qrTexture.get());
}

void TalPassUI::DoQuickLogin() {
    WaitTip::Show();
    Ref<TalPassUI> self(this);
    TalPassLogin::QuickLogin([self](const JObjectPtr& data) {
        if (self) self->ReqCallback(data);
    });
}

void TalPassUI::DoLogin() {
    const std::string username = Field(loginUser), password = Field(loginPassword);
    const std::string problem =
        TalPassLogin::CheckLogin(loginAgree && loginAgree->isOn(), username, password);
    if (!problem.empty()) {
        Notices::Tip(problem);
        if (problem != "UI_TALPASSUI_DOCHECK") ShowUI(TalPassUIType::Login);
        return;
    }
    WaitTip::Show();
    Ref<TalPassUI> self(this);
    TalPassLogin::Login(username, password, [self](const JObjectPtr& data) {
        if (self) self->ReqCallback(data);
    });
}

void TalPassUI::DoRegister() {
    const std::string username = Field(registerUser), password = Field(registerPassword);
    const std::string problem = TalPassLogin::CheckRegister(registerAgree && registerAgree->isOn(), username,
                                                            password, Field(registerRepeat));
    if (!problem.empty()) {
        Notices::Tip(problem);
        return;
    }
    WaitTip::Show();
    Ref<TalPassUI> self(this);
    TalPassLogin::Register(username, password, [self](const JObjectPtr& data) {
        if (self) self->ReqCallback(data);
    });
}

void TalPassUI::ReqCallback(const JObjectPtr& data) {
    WaitTip::Hide();
    TalPassLogin::SetUserAgree(true);
    if (!data) return;
    loginData = data;
    if (TalPassLogin::isBindCard)
        DoClose();
    else
        ShowUI(TalPassUIType::BindCard);
}

void TalPassUI::DoBindCard() {
    const std::string name = Field(cardName), number = Field(cardNumber);
    const std::string problem = TalPassLogin::CheckBindCard(name, number);
    if (!problem.empty()) {
        Notices::Tip(problem);
        return;
    }
    WaitTip::Show();
    Ref<TalPassUI> self(this);
    TalPassLogin::BindCard(name, number, [self](bool bound) {
        WaitTip::Hide();
        if (!bound) return;
        Notices::Tip("实名注册成功");
        if (self) self->DoClose();
    });
}

void TalPassUI::DoFindPassword() {
    const ClientConfig* config = TalPassConfig();
    if (config && config->TVMode)
        ShowFindPassword();
    else
        NativeModule::OpenNativeView(TalPassLogin::FindPassword());
}

void TalPassUI::DoFeedBack() {
    if (const ClientConfig* config = TalPassConfig()) NativeModule::OpenNativeView(config->FeedbackURL);
}

void TalPassUI::DoTerms() {
    NativeModule::OpenNativeView(TalPassLogin::PageURL(TalPassLogin::LICENSE_PAGE));
}

void TalPassUI::DoPrivacy() {
    NativeModule::OpenNativeView(TalPassLogin::PageURL(TalPassLogin::PRIVACY_PAGE));
}

void TalPassUI::HandOver(const JObjectPtr& data) {
    if (!OnLogin) return;
    LoginCallback cb = std::exchange(OnLogin, nullptr);
    cb(data);
}

void TalPassUI::DoClose() {
    HandOver(loginData);
    if (Navigator::Active() && Navigator::Active()->IsInTopGroup(gameObject())) Navigator::Active()->GoBack();
}

void TalPassUI::OnUIClose() {
    SingleUiBehaviour<TalPassUI>::OnUIClose();
    // Closed some other way: the caller still hears, with no login data.
    HandOver(nullptr);
}

void TalPassUI::HideFeedBackBtn() {
    if (btnFeedBack) btnFeedBack->SetActive(false);
}
