#pragma once
// The creator of the modules, which the modules reach.
class Client;
