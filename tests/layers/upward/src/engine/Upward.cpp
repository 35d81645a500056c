// The engine reaching into the game.
#include "json/JToken.h"
#include "core/Client.h"
