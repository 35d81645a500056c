#pragma once
// The topics of the guide dialog's demonstrations, in the order of its demonstrations.
#include "progress/Props.h"

#include <iterator>

// After the first level, one topic per prop in the order of PROPS.
enum class GuideType { FirstLevel = 1, Revoke = 2, Magic = 3, Shuffling = 4 };
static_assert(PROPS[0].type == ItemType::PropRevoke && PROPS[1].type == ItemType::PropMagic &&
              PROPS[2].type == ItemType::PropShuffling);

// The prop a topic demonstrates; null for the first level's topic.
inline const PropRule* GuidedProp(GuideType type) {
    const auto i = static_cast<int>(type) - static_cast<int>(GuideType::Revoke);
    return i >= 0 && i < static_cast<int>(std::size(PROPS)) ? &PROPS[i] : nullptr;
}

// The topic that demonstrates `prop` (a row of PROPS).
inline GuideType GuideTopicOf(const PropRule& prop) {
    return static_cast<GuideType>(static_cast<int>(GuideType::Revoke) + static_cast<int>(&prop - PROPS));
}
