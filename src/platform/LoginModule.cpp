#include "platform/LoginModule.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "platform/NativeModule.h"
#include "platform/TalPassLogin.h"

namespace {
// TalPassUIType::BindCard.
constexpr int BIND_CARD = 4;
} // namespace

namespace {
// The newest login module: a restarted client makes its own before the old one is gone.
LoginModule* current = nullptr;
} // namespace

LoginModule::LoginModule() {
    current = this;
    NativeModule::OnLoginData = [](const JObjectPtr& data) {
        if (current) current->LoginData = data;
    };
}

LoginModule::~LoginModule() {
    if (current == this) current = nullptr;
}

void LoginModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    NativeModule::AddEvent("User.Logout", [](const JObjectPtr&) {});
    ClientConfig* config = Client::Ins ? Client::Ins->Config.get() : nullptr;
    if (config && !config->UseVorn && !TalPassLogin::Username().empty()) config->UseVorn = true;
    if (!config || !config->UseVorn) {
        if (cb) cb();
        return;
    }
    TalPassLogin::AppID = config->VornAppID;
    Ref<Client> client = Client::Ins;
    TalPassLogin::AutoLogin([this, client, cb = std::move(cb)](const JObjectPtr& data) {
        // The client may have been restarted while the request ran: this module is then gone.
        if (!client) return;
        LoginData = data;
        if (cb) cb();
        if (data && !TalPassLogin::isBindCard) {
            if (ShowAccountScreen)
                ShowAccountScreen(TalPassLogin::AppID, BIND_CARD);
            else
                Debug::LogWarning(
                    "[Login] the account has no card bound and no account screen is registered");
        }
    });
}
