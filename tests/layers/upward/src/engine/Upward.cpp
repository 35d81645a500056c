// The engine reaching into the game.
#include "core/Client.h"
#include "json/JToken.h"
