/*
 * Builds the menu scene from three objects; the loading object is created before ModMenu, and
 * inactive, so that the behaviour can be handed a reference to it.
 */
#include "core/MenuScene.h"

#include "core/ModMenu.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "events/Utility.h"

namespace MenuScene {

void Build(Scene&) {
    GameObject::Create("Utility")->AddComponent<Utility>();
    GameObject* loading = GameObject::Create("goLoading");
    loading->SetActive(false);
    GameObject* menu = GameObject::Create("ModMenu");
    ModMenu* modMenu = menu->AddComponent<ModMenu>();
    modMenu->goLoading = loading;
}

void Register() { SceneManager::RegisterScene(NAME, Build); }

} // namespace MenuScene
