#pragma once
// The player profile (the signed-in account id) and the currency operations every screen uses.
// Coins are the amount of the one item of type Gold, socks that of the item of type Sock.
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "progress/ItemType.h"

#include <string>

class PlayerModule : public BaseModule {
  public:
    // Coins ran short: the coin shop opens (the shop when purchases are supported, else the
    // free-coins dialog). Argument: the page it opens from (std::string).
    static inline ClientEvent EventOnOpenCoinShop;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    std::string ToJsonKey() const override { return "ModPlayer"; }
    JObjectPtr ToJsonValue() override;

    // The account id of the signed-in user; empty when nobody is signed in.
    std::string UID;

    int Coin() const;
    int Sock() const;

    // Spends coins. Too few: opens the shop (labelled `sourcePage`) or, without purchases, the
    // free-coins dialog, shows "UI_COIN_NOT_ENOUGH" and returns false.
    bool UseCoin(int coin, const std::string& sourcePage);
    // Adds coins with the coin sound; `isTip` shows "GAMECLIENT_GAMEMODULE_ADDCOIN".
    void AddCoin(int coin, bool isTip = false);
    // Spends socks; too few shows "UI_CHRISTMASBOARD_SOCKSNOTENOUGH" and returns false.
    bool UseSock(int sock);
    void AddSock(int sock, bool isTip = false);
    // Adds `num` props of `type`; with `isCost` first pays num x GameModule::PROP_COST coins, failing
    // silently when they are short.
    bool BuyProp(::ItemType type, int num, bool isCost);
    // Grants `num` of the item of `type` with the prop toast ("UI_LUCKEYDIALOG_ONUISHOWARGS_1..3").
    void AddItem(::ItemType type, int num);
};
