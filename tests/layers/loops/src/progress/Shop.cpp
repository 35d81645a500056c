#include "progress/Shop.h"

#include "core/Client.h"
#include "progress/Wallet.h"
