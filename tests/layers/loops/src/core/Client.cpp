// The client creates every module: its includes of them close no loop.
#include "core/Client.h"
#include "progress/Shop.h"
#include "progress/Wallet.h"
