#pragma once
// The topics of the guide dialog's demonstrations, in the order of its demonstrations.
enum class GuideType { FirstLevel = 1, Revoke = 2, Magic = 3, Shuffling = 4 };
