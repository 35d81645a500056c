#pragma once
// The shop and the sandbox store's confirmation: registration for templates, the relay that opens
// the coin offer when the model asks for it, and the looks of a product both dialogs share.
#include <string>
#include <utility>
#include <vector>

class Image;

namespace ShopScreens {

// Registers ShopDialog, ShopItem and SandboxPayDialog for templates and makes the confirmation
// dialog the sandbox store's way to ask the player. Calling it again does nothing.
void Register();

// Listens to PlayerModule::EventOnOpenCoinShop on the running client's event bus: with purchases
// (ClientConfig::SupportIAP) the shop opens with the page as its source label, without them the
// free-coins dialog. A request while that dialog is already open does nothing. Attaching again to
// the same bus does nothing.
void Attach();

// The coin offer for `sourcePage`, as the relay opens it.
void OpenCoinShop(const std::string& sourcePage);

// A product's name: the text of `nameKey` with `amount` (its first good's) at {0}.
std::string ProductName(const std::string& nameKey, int amount);
// "1000 coins, 3 undo, ..." for goods of more than one kind; "" for one. Goods are [code, amount].
std::string GoodsText(const std::vector<std::pair<int, int>>& goods);
// Puts the sprite `path` ("Atlas/Path#Sprite") in `image`; false (logged) when it is missing.
bool ShowIcon(Image* image, const std::string& path);

} // namespace ShopScreens
