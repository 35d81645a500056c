#include "progress/Props.h"

namespace {
template <class Key> const PropRule* Find(Key PropRule::*field, Key key) {
    for (const PropRule& prop : PROPS)
        if (prop.*field == key) return &prop;
    return nullptr;
}
} // namespace

const PropRule* FindProp(ItemType type) {
    return Find(&PropRule::type, type);
}

const PropRule* FindPropByGrantCode(int grantCode) {
    return Find(&PropRule::grantCode, grantCode);
}

const PropRule* FindPropByGoods(ItemTypeIAP goods) {
    return Find(&PropRule::goods, goods);
}
