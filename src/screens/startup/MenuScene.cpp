#include "screens/startup/MenuScene.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/template/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/UIRegistry.h"
#include "screens/startup/ModMenu.h"
#include "time/Utility.h"
#include "ui/ModTip.h"

namespace MenuScene {

namespace {
// Drawing orders of the scene's root canvases: the stacks' screens count up from theirs in steps
// of 20, the black layer covers every board and dialog and stays below the waiting dialog and the
// toast.
constexpr int MENU_ORDER = 0;
constexpr int TIP_ORDER = 1000;

GameObject* CanvasObject(const char* name, int order) {
    GameObject* g = RectTransform::CreateObject(name);
    g->AddComponent<Canvas>()->SetSortingOrder(order);
    return g;
}

// What start-up needs when the template is missing: the time driver, both stacks and the loading
// indicator.
void BuildByCode() {
    GameObject::Create("Utility")->AddComponent<Utility>();
    GameObject* loading = GameObject::Create("goLoading");
    loading->SetActive(false);
    CanvasObject("ModTip", TIP_ORDER)->AddComponent<ModTip>();
    ModMenu* modMenu = CanvasObject("ModMenu", MENU_ORDER)->AddComponent<ModMenu>();
    modMenu->goLoading = loading;
}
} // namespace

void Build(Scene&) {
    RegisterScreenComponents();
    UIMod<>::InstallTemplateLoader();
    if (Templates::Instantiate(TEMPLATE)) return;
    Debug::LogError("Menu scene: the template '" + std::string(TEMPLATE) +
                    "' cannot be loaded, built by code");
    BuildByCode();
}

void Register() {
    SceneManager::RegisterScene(NAME, Build);
}

} // namespace MenuScene
