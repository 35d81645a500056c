#pragma once
// Where the game's baked resources are: beside an installed binary (<prefix>/bin/tiletrio reads
// <prefix>/share/tiletrio, whatever the prefix and wherever the tree was moved), otherwise the build
// folder the binary was built with.
#include <string>

// The installed folder when it holds the configuration database "Data.json", else the build's.
std::string ResourceFolder();
