#pragma once
// The kinds of things the player owns and the ways a thing is paid for. The numbers are those of the
// configuration tables and the purchase layer; they never change.
#include <string>

enum class ItemType {
    Gold = 1,          // coins
    PropRevoke = 2,    // undo prop
    PropMagic = 3,     // magic prop
    PropShuffling = 4, // shuffle prop
    WallPaper = 5,     // one wallpaper; an amount above 0 means owned
    Grid = 6,          // the tray cell; it has no stock
    Sock = 7,          // seasonal currency
};

// Shared by the wallpaper table, the currency fly-in effects and the reward screens. 4 has no name:
// a wallpaper free to use while purchases are supported.
enum class CurrencyType {
    None = 0,
    Coin = 1,
    Diamond = 2,
    Ads = 3,
    FreeWithIAP = 4,
    Item = 5,
    Only = 6,
    MagicItem = 7,
    TransItem = 8,
    RevokeItem = 9,
};

// Goods of a completed purchase, as the purchase layer reports them.
enum class ItemTypeIAP {
    Coin = 1001,
    Diamond = 1000,
    RevokeItem = 2000,
    MagicItem = 2001,
    ShufflingItem = 2002,
    Bank_GetCoin_1 = 4000,
    Bank_GetCoin_3 = 4001,
    Bank_GetCoin_5 = 4002,
    FirstPackage = 6000,
    FirstLimitTimePackage = 7000,
    ChristmasPackage = 8000,
    WatchADGetCoin = 9000,
    NormalTurnPackage = 10000,
    DiscountTurnPackage = 10001,
    PigGradeZero = 11000,
    PigGradeOne = 11001,
};

// A sprite in a sprite atlas.
struct SpriteData {
    std::string AtlasName;
    std::string SpriteName;
};

// "Gold", "PropRevoke", ...; the number as text for a value outside the enumeration.
std::string ItemTypeName(ItemType type);
