#pragma once
// Canvases and canvas groups.
//
// A Canvas with no canvas above it is a root canvas: a screen-space canvas whose RectTransform is
// held at the reference screen (1080 x 1920 canvas units, world position at its centre, unrotated,
// scale 1). Root canvases draw in ascending (sortingLayer, sortingOrder), ties in hierarchy order
// (scene order, then depth-first). A nested canvas draws inside its parent's order, in hierarchy
// order, unless it has overrideSorting: then it sorts among the root canvases with its own layer
// and order. Pointer raycasts follow the same order (the last drawn is hit first); every active
// canvas takes part in raycasts.
//
// A CanvasGroup affects everything below it, nested canvases included: alpha multiplies, and
// interactable / blocksRaycasts can only be switched off from above (a group with
// ignoreParentGroups starts afresh).
#include "engine/MonoBehaviour.h"

class RectTransform;

class Canvas : public MonoBehaviour {
  public:
    static constexpr float REFERENCE_WIDTH = 1080;
    static constexpr float REFERENCE_HEIGHT = 1920;

    int sortingOrder() const { return order; }
    void SetSortingOrder(int value);
    bool overrideSorting() const { return overrideFlag; }
    void SetOverrideSorting(bool value);
    // Drawn in ascending value before sortingOrder is compared.
    int sortingLayer() const { return layer; }
    void SetSortingLayer(int value);

    // No enabled canvas on an ancestor.
    bool isRootCanvas() const;
    // The outermost enabled canvas above (or this one).
    Canvas* rootCanvas() const;
    // This canvas when it sorts on its own (root, or overrideSorting), else the one it draws with.
    Canvas* sortingCanvas() const;
    // The layer and order it is drawn at (those of sortingCanvas()).
    int renderOrder() const;
    RectTransform* rectTransform() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    int order = 0;
    int layer = 0;
    bool overrideFlag = false;
};

class CanvasGroup : public MonoBehaviour {
  public:
    float alpha() const { return alphaValue; }
    // Clamped to 0..1.
    void SetAlpha(float value);
    bool interactable() const { return interactableFlag; }
    void SetInteractable(bool value) { interactableFlag = value; }
    bool blocksRaycasts() const { return blocksFlag; }
    void SetBlocksRaycasts(bool value) { blocksFlag = value; }
    bool ignoreParentGroups() const { return ignoreParents; }
    void SetIgnoreParentGroups(bool value) { ignoreParents = value; }

    // What the groups on `object` and above give it, ignoreParentGroups and enabled flags included.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject* object);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    float alphaValue = 1;
    bool interactableFlag = true;
    bool blocksFlag = true;
    bool ignoreParents = false;
};
