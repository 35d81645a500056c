#pragma once
// The account screen of the maker's account service ("UI/TalPass"): one panel each for log-in,
// registration, finding the password (a QR picture of the reset page's address), card binding and
// about, exactly the panel of the mode shown; the field checks and requests are TalPassLogin's.
// Closing the screen any way hands the login data (none unless a log-in succeeded) to OnLogin once.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"
#include "json/JToken.h"

#include <functional>
#include <memory>
#include <string>

class Button;
class GameObject;
class InputField;
class RawImage;
class Text;
class Texture;
class Toggle;

enum class TalPassUIType {
    UserAgreement = 0,
    Login = 1,
    Register = 2,
    FindPassword = 3,
    BindCard = 4,
    About = 5
};

class TalPassUI : public SingleUiBehaviour<TalPassUI>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/TalPass";
    // The second line of the version text.
    static inline std::string VersionNote = "Tiletrio account";

    using LoginCallback = std::function<void(const JObjectPtr& loginData)>;
    static void Show(const std::string& appID, LoginCallback onLogin, TalPassUIType type,
                     std::function<void(TalPassUI*)> onCallBack);

    LoginCallback OnLogin;
    JObjectPtr loginData;
    TalPassUIType uiType = TalPassUIType::Login;

    Ref<GameObject> loginPanel, registerPanel, findPasswordPanel, bindCardPanel, aboutPanel;
    Ref<InputField> loginUser, loginPassword, registerUser, registerPassword, registerRepeat, cardName,
        cardNumber;
    Ref<Toggle> loginAgree, registerAgree;
    Ref<RawImage> qrCode;
    Ref<Text> notice, version;
    Ref<GameObject> btnFindPassword, agreeTip, btnFeedBack, decoChinese, decoOther;
    std::shared_ptr<Texture> qrTexture;

    void ShowUI(TalPassUIType type);
    void ShowLogin();
    void ShowRegister();
    void ShowFindPassword();
    void DoQuickLogin();
    void DoLogin();
    void DoRegister();
    void DoFindPassword();
    void DoBindCard();
    void DoFeedBack();
    void DoTerms();
    void DoPrivacy();
    void DoClose();
    void HideFeedBackBtn();

    void OnUIShow(const UIArgs& args) override;
    void OnUIClose() override;

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    void ReqCallback(const JObjectPtr& data);
    void HandOver(const JObjectPtr& data);
};
