#include "screens/features/BlurredWallpaper.h"

#include "screens/common/Modules.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "features/WallPaperModule.h"

#include <memory>

std::string BlurredWallpaper::PathFor(const std::string& bigTexture) {
    const std::size_t cut = bigTexture.rfind('_');
    return PREFIX + (cut == std::string::npos ? bigTexture : bigTexture.substr(cut + 1));
}

bool BlurredWallpaper::Refresh() {
    RawImage* image = GetComponent<RawImage>();
    if (!image) return false;
    Client* client = ScreenModules::C();
    std::shared_ptr<WallPaperData> paper =
        client && client->WallPaper ? client->WallPaper->GetNowUsePaper() : nullptr;
    Texture* texture = paper ? Resources::Load<Texture>(PathFor(paper->BigTexture)) : nullptr;
    if (paper && !texture) Debug::LogWarning("BlurredWallpaper: no blurred picture for " + paper->BigTexture);
    if (texture) image->SetTexture(texture);
    image->SetEnabled(texture != nullptr);
    return texture != nullptr;
}

void BlurredWallpaper::OnEnable() {
    Refresh();
}
