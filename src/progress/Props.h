#pragma once
// The three props (undo, magic, shuffle) as one table: everything the rules and the screens tell
// apart by prop. The rows are in the order of the play screen's buttons, of the tutorials and of
// the shop's goods.
#include "config/ClientConfig.h"
#include "platform/StatEvent.h"
#include "progress/ItemType.h"

struct PropRule {
    ItemType type;
    const char* name;          // ItemTypeName's text, also the "Runename" of the ad-reward events
    int grantCode;             // the number GameModule::AddItemIAP takes for it
    ItemTypeIAP goods;         // the purchase layer's goods that grant it
    int ClientConfig::*unlock; // the level that unlocks it (and on which it is free)
    const char* legacyKey;     // its count in a "ModGame" save from before the bag
    const char* icon;          // sprite in "UI/Atlas/Icon"
    const char* titleKey;      // title of the purchase and tip dialogs
    const char* grantedKey;    // toast when props are granted, {0} the amount
    const char* guideKey;      // description in the guide dialog
    const char* shopGoodKey;   // a line of a pack's goods in the shop, {0} the amount
    const StatEvent* buyEvent; // bought with coins in the purchase dialog
};

inline constexpr PropRule PROPS[] = {
    {ItemType::PropRevoke, "PropRevoke", 1, ItemTypeIAP::RevokeItem, &ClientConfig::back_rune_unlock,
     "Prop_RevokeNum", "Icon_BtnAdorn11", "UI_BUYPROPDIALOG_ONUISHOWARGS", "UI_LUCKEYDIALOG_ONUISHOWARGS_1",
     "UI_GUIDEDIALOG_ONUISHOWARGS_1", "UI_SHOP_GOOD_REVOKE", &StatEvent::BuyBackRune},
    {ItemType::PropMagic, "PropMagic", 2, ItemTypeIAP::MagicItem, &ClientConfig::seek_rune_unlock,
     "Prop_MagicNum", "Icon_BtnAdorn13", "UI_BUYPROPDIALOG_ONUISHOWARGS_1", "UI_LUCKEYDIALOG_ONUISHOWARGS_2",
     "UI_GUIDEDIALOG_ONUISHOWARGS_2", "UI_SHOP_GOOD_MAGIC", &StatEvent::BuySeekRune},
    {ItemType::PropShuffling, "PropShuffling", 3, ItemTypeIAP::ShufflingItem,
     &ClientConfig::transform_rune_unlock, "Prop_ShufflingNum", "Icon_BtnAdorn5",
     "UI_BUYPROPDIALOG_ONUISHOWARGS_2", "UI_LUCKEYDIALOG_ONUISHOWARGS_3", "UI_GUIDEDIALOG_ONUISHOWARGS_3",
     "UI_SHOP_GOOD_SHUFFLING", &StatEvent::BuyTransformRune},
};

// The row of a prop; null for an item type, grant code or goods that is not a prop.
const PropRule* FindProp(ItemType type);
const PropRule* FindPropByGrantCode(int grantCode);
const PropRule* FindPropByGoods(ItemTypeIAP goods);
