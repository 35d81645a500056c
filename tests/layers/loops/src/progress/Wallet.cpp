// The wallet reaching into the shop while the shop reaches into the wallet: a loop the check refuses.
#include "progress/Wallet.h"

#include "core/Client.h"
#include "progress/Shop.h"
