#include "screens/progress/CoinDiamond.h"

#include "screens/common/Modules.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/Juice.h"
#include "screens/common/ScreenKit.h"
#include "screens/progress/AddDiamondDialog.h"
#include "ui/ModTip.h"

#include <memory>

using ScreenModules::C;

namespace {

// One sprite of the fly-in: x and y each follow a curve through the start (curve time 0), the bend
// (0.2) and the target (0.4). The curve time is sampled at every fixed step as elapsed real seconds
// / 2.5, so a sprite lives one second; it goes when the curve time reaches the last key.
class CurrencyFlyItem : public MonoBehaviour {
  public:
    Vector3 from, bend, to;
    bool hasTarget = false;
    double started = 0;
    // The bar whose counter this coin brings up when it lands (or is taken away).
    Ref<CoinDiamond> counter;

    // The curve through the three keys at time d (a parabola: it meets each key at its time).
    static Vector3 Sample(const Vector3& a, const Vector3& b, const Vector3& c, float d) {
        const float u = d / CoinDiamond::CURVE_END; // 0, 0.5, 1 at the keys
        return a * (2 * (u - 0.5f) * (u - 1)) + b * (-4 * u * (u - 1)) + c * (2 * u * (u - 0.5f));
    }

  protected:
    void FixedUpdate() override {
        const float d = static_cast<float>(Time::unscaledTime() - started) * CoinDiamond::CURVE_RATE;
        if (d >= CoinDiamond::CURVE_END) {
            Object::Destroy(gameObject());
            return;
        }
        if (hasTarget) transform()->SetPosition(Sample(from, bend, to, d));
    }
    void OnDestroy() override {
        if (CoinDiamond* bar = counter.Get(); bar && !bar->IsPendingDestroy()) bar->CoinLanded();
    }
};

} // namespace

void CoinDiamond::Bind(TemplateBinder& b) {
    b.Bind("Coin/Num", txtCoin).Bind("Coin/Icon", coinIcon).Bind("Diamond", diamondIcon);
    Ref<Button> add;
    b.Bind("Coin/BtnAdd", add);
    Ref<CoinDiamond> self(this);
    if (add)
        add->onClick.AddListener([self] {
            if (self) self->BtnAddCoin();
        });
}

void CoinDiamond::Awake() {
    effect = Resources::Load<Sprite>(COIN_EFFECT);
}

void CoinDiamond::Start() {
    RefreshInfo();
}

void CoinDiamond::OnEnable() {
    Ins = this;
    if (!onRefresh)
        onRefresh = Subscription::To(GameModule::EventOnRefreshCoinDiamond,
                                     [this](ClientEvent&, const EventArgs&) { RefreshInfo(); });
    // A bar shown again (its screen uncovered) may have missed changes while it was hidden.
    RefreshInfo();
}

void CoinDiamond::OnDisable() {
    onRefresh.Reset();
    if (Ins.Get() == this) Ins = nullptr;
}

void CoinDiamond::RefreshInfo() {
    Client* client = C();
    if (!client || !client->Player) return;
    const int shown = counter.Set(client->Player->Coin());
    // Coins still flying bring their part; whatever has arrived rolls up.
    if (counter.InFlight() > 0)
        label.RollTo(txtCoin.Get(), shown);
    else
        label.Show(txtCoin.Get(), shown);
}

void CoinDiamond::CoinLanded() {
    const bool first = jingleDue;
    jingleDue = false;
    const int shown = counter.Land();
    if (!txtCoin) return;
    label.RollTo(txtCoin.Get(), shown);
    if (first) ScreenKit::PlaySfx(&AudioManager::GetCoin);
    Transform* at = txtCoin->transform();
    if (punch) punch->Complete();
    punch = Tween::PunchScale(at, {0.25f, 0.25f, 0}, 0.2f, 6, 0.5f)->SetUpdate(true)->SetTarget(at);
}

void CoinDiamond::GetCurrencyEff(float x, float y, float z, CurrencyType type) {
    Transform* target = nullptr;
    if (type == CurrencyType::Coin) {
        effect = Resources::Load<Sprite>(COIN_EFFECT);
        target = coinIcon.Get();
    } else if (type == CurrencyType::Diamond) {
        effect = Resources::Load<Sprite>(DIAMOND_EFFECT);
        target = diamondIcon.Get();
    }
    Transform* layer = ModTip::Ins ? ModTip::Ins->transform() : transform();
    // (x, y, z) is taken on the full-screen toast layer, whose origin is the screen centre: callers
    // pass (0, 0, 0) for the centre.
    const Vector3 start = layer->TransformPoint(Vector3(x, y, z));
    const int count = Random::Range(3, 10);
    // Coins that count: the balance comes up as they land.
    const bool counts = type == CurrencyType::Coin && target;
    if (counts) {
        jingleDue = jingleDue || counter.InFlight() == 0;
        counter.Launch(count);
        label.Show(txtCoin.Get(), counter.Shown());
    }
    for (int n = 0; n < count; ++n) {
        GameObject* go =
            GameObject::Create("CurrencyFly", layer->gameObject(), std::make_unique<RectTransform>());
        auto* rect = static_cast<RectTransform*>(go->transform());
        rect->SetSizeDelta({72, 72});
        Image* image = go->AddComponent<Image>();
        image->SetRaycastTarget(false);
        if (effect) image->SetSprite(effect);
        auto* fly = go->AddComponent<CurrencyFlyItem>();
        fly->from = start;
        fly->bend = start + Vector3(Random::Range(-50.0f, 50.0f), Random::Range(-50.0f, 0.0f), 0);
        fly->hasTarget = target != nullptr;
        fly->to = target ? target->position() : start;
        fly->started = Time::unscaledTime();
        if (counts) fly->counter = this;
        rect->SetPosition(start);
        rect->SetLocalScale({1, 1, 1});
        // Tied to an endless timer of the animation system, so killing every tween (a scene change)
        // takes the sprite with it.
        Ref<GameObject> sprite(go);
        Tween::Interval(1.0f)->SetLoops(-1)->SetUpdate(true)->SetTarget(go)->OnKill([sprite] {
            if (sprite) Object::Destroy(sprite.Get());
        });
    }
}

void CoinDiamond::GetCurrencyEffFrom(const Transform* from, CurrencyType type) {
    if (!from) return;
    Vector3 at = from->position();
    if (ModTip::Ins) at = ModTip::Ins->transform()->InverseTransformPoint(at);
    GetCurrencyEff(at.x, at.y, at.z, type);
}

void CoinDiamond::BtnAddCoin() {
    OpenCoinOffer();
}

void CoinDiamond::BtnAddDiamond() {
    OpenCoinOffer();
}

void CoinDiamond::OpenCoinOffer() {
    Client* client = C();
    if (client && client->Config && client->Config->SupportIAP)
        PlayerModule::EventOnOpenCoinShop.Trigger({SourcePage()});
    else
        AddDiamondDialog::Show();
}

std::string CoinDiamond::SourcePage() const {
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!go->GetComponent<UIBehaviour>()) continue;
        std::string name = go->name;
        constexpr std::string_view clone = "(Clone)";
        if (name.size() >= clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
            name.erase(name.size() - clone.size());
        return name;
    }
    return {};
}
