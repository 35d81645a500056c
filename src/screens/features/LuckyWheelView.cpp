#include "screens/features/LuckyWheelView.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/template/TemplateBinder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/common/ScreenKit.h"
#include "ui/StringFormat.h"

#include <algorithm>
#include <cmath>

using namespace ScreenKit;

namespace {
const char* PrizeSprite(const LuckyTurnItemData& item) {
    switch (item.ItemType) {
    case NormalLuckyTurnItemType::Prop_Magic:
        return "Icon_Prop_Magic";
    case NormalLuckyTurnItemType::Prop_Trans:
        return "Icon_Prop_Shuffling";
    case NormalLuckyTurnItemType::Prop_Revoke:
        return "Icon_Prop_Revoke";
    default:
        break;
    }
    return item.Count >= 3000   ? "Icon_Coin_5"
           : item.Count >= 1000 ? "Icon_Coin_4"
           : item.Count >= 150  ? "Icon_Coin_3"
                                : "Icon_Coin_2";
}
} // namespace

float LuckyWheelView::Smoother(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * x * (x * (6 * x - 15) + 10);
}

float LuckyWheelView::AngleAt(float from, float to, float time) {
    return from + (to - from) * Smoother(time / maxLerpRotationTime);
}

void LuckyWheelView::Bind(TemplateBinder& b, const std::string& root) {
    b.Bind(root + "/Wheel", wheel)
        .BindChildren(root + "/Wheel/Sectors", sectors)
        .BindChildren(root + "/Lights", lights);
}

void LuckyWheelView::Fill(const LuckyTurnTable& table) {
    for (size_t i = 0; i < sectors.size() && i < table.size(); ++i) {
        if (!sectors[i]) continue;
        Transform* tr = sectors[i]->transform();
        if (Transform* icon = tr->Find("Icon"))
            if (Image* image = icon->gameObject()->GetComponent<Image>())
                if (Sprite* s = Resources::LoadSprite(ICON_ATLAS, PrizeSprite(table[i]))) image->SetSprite(s);
        if (Transform* count = tr->Find("Count"))
            if (Text* text = count->gameObject()->GetComponent<Text>())
                text->SetText(StringFormat("x{0}", {table[i].Count}));
    }
    ShowLights(lightStep);
}

void LuckyWheelView::PayIfCut(const LuckyWheelView& view) {
    if (!view.spinning || !Client::Ins || !Client::Ins->LuckyTurn) return;
    Client::Ins->LuckyTurn->FinishSpin();
}

void LuckyWheelView::Spin(int sector, std::function<void()> stopped) {
    if (spinning || sector < 0 || sector >= static_cast<int>(LuckyTurnModule::SECTOR_ANGLES.size())) return;
    spinning = true;
    spinStartsNextFrame = true;
    start = rest;
    target = static_cast<float>(LuckyTurnModule::SECTOR_ANGLES[sector]) + 360.0f * TurnNum;
    t = 0;
    onStopped = std::move(stopped);
}

void LuckyWheelView::Tick(float dt) {
    lightTime += dt;
    const float step = spinning ? LIGHT_STEP_SPIN : LIGHT_STEP_REST;
    if (lightTime >= step) {
        lightTime = 0;
        ShowLights(++lightStep);
    }
    if (!spinning) return;
    if (spinStartsNextFrame) {
        // The draw's frame shows the wheel at rest; it starts turning on the next.
        spinStartsNextFrame = false;
        return;
    }
    t += dt;
    if (t <= maxLerpRotationTime) {
        if (wheel) wheel->SetLocalEulerAngles({0, 0, AngleAt(start, target, t)});
        return;
    }
    spinning = false;
    rest = std::fmod(target, 360.0f);
    if (wheel) wheel->SetLocalEulerAngles({0, 0, rest});
    if (auto done = std::move(onStopped)) done();
}

void LuckyWheelView::ShowLights(int k) {
    for (size_t i = 0; i < lights.size(); ++i) {
        if (!lights[i]) continue;
        if (Transform* on = lights[i]->transform()->Find("On"))
            on->gameObject()->SetActive(static_cast<int>(i % 2) == k % 2);
    }
}
