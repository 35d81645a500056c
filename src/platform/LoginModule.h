#pragma once
// The player's sign-in: the login data the host reported at start, or, when the configuration asks
// for the maker's account service (UseVorn), the answer of its automatic log-in, which start-up
// waits for. Saves nothing.
#include "core/BaseModule.h"

#include <functional>
#include <string>

class LoginModule : public BaseModule {
  public:
    // Takes the host's login data from the native module's start-up answer.
    LoginModule();
    ~LoginModule() override;

    // Registers "User.Logout" (nothing is done with it); with the account service, logs in
    // automatically and reports initialised when that answers, opening the account screen on card
    // binding when the account has no card bound; without it, reports initialised at once.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void DoLogout() {}

    // The account screen, registered by the screens: (application id, TalPassUIType as int).
    static inline std::function<void(const std::string& appID, int type)> ShowAccountScreen;

    // {"type", "appid", "openid", "token"} of the account service, the host's object, or null.
    JObjectPtr LoginData;
};
