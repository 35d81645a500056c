#pragma once
// Automatic layout of a rect's active children (in sibling order), run by the UI layout pass before
// drawing when something it reads has changed (its rect, its children, their sizes, texts and layout
// properties), and on UiSystem::RebuildLayout. Children with a LayoutElement that ignores
// layout are left alone. A laid-out child gets anchors and pivot at the parent's top-left and a
// position the group computes; its size is its own unless the group controls it.
//
// ContentSizeFitter resizes its own rect to the preferred size of its layout group (or Text), so a
// scroll content grows with its items. Fitters run from the deepest rects up, then the groups
// arrange from the outermost down.
#include "engine/MonoBehaviour.h"
#include "engine/render/TextLayout.h"

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
};

class LayoutGroup : public MonoBehaviour {
  public:
    RectOffset padding() const { return paddingValue; }
    void SetPadding(RectOffset p) {
        paddingValue = p;
        MarkLayoutDirty();
    }
    // Where the block of children sits when it is smaller than the rect.
    TextAnchor childAlignment() const { return alignment; }
    void SetChildAlignment(TextAnchor a) {
        alignment = a;
        MarkLayoutDirty();
    }

    // The size the children need, padding included, canvas units.
    virtual Vector2 PreferredSize() const = 0;
    // Places the children in the current rect.
    virtual void Arrange() = 0;

    // The children taking part, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The arrangement must be made again (a property changed).
    void MarkLayoutDirty();
    // Position of a block of `blockSize` inside the padded rect along one axis (0 horizontal).
    float AlignedStart(int axis, float blockSize) const;
    // LayoutChildren into a buffer the group keeps, so arranging allocates nothing once it has
    // grown; valid until the next call on this group.
    std::vector<RectTransform*>& ChildrenBuffer() const;

  private:
    mutable std::vector<RectTransform*> childBuffer;
    RectOffset paddingValue;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing() const { return spacingValue; }
    void SetSpacing(float v) {
        spacingValue = v;
        MarkLayoutDirty();
    }
    // Sizes children: along the axis to their preferred size (plus a share of the free space with
    // force expand), across it to the padded rect.
    bool childControlWidth() const { return controlWidth; }
    void SetChildControlWidth(bool v) {
        controlWidth = v;
        MarkLayoutDirty();
    }
    bool childControlHeight() const { return controlHeight; }
    void SetChildControlHeight(bool v) {
        controlHeight = v;
        MarkLayoutDirty();
    }
    bool childForceExpandWidth() const { return expandWidth; }
    void SetChildForceExpandWidth(bool v) {
        expandWidth = v;
        MarkLayoutDirty();
    }
    bool childForceExpandHeight() const { return expandHeight; }
    void SetChildForceExpandHeight(bool v) {
        expandHeight = v;
        MarkLayoutDirty();
    }
    bool reverseArrangement() const { return reverse; }
    void SetReverseArrangement(bool v) {
        reverse = v;
        MarkLayoutDirty();
    }

    Vector2 PreferredSize() const override;
    void Arrange() override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : isVertical(vertical) {}

  private:
    bool isVertical;
    std::vector<float> sizes, flex; // Arrange's working lists, kept for their storage
    float spacingValue = 0;
    bool controlWidth = false;
    bool controlHeight = false;
    bool expandWidth = false;
    bool expandHeight = false;
    bool reverse = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size in rows and columns.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    // Flexible: as many columns as fit the width (rows for a vertical start axis).
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize() const { return cell; }
    void SetCellSize(Vector2 v) {
        cell = v;
        MarkLayoutDirty();
    }
    Vector2 spacing() const { return spacingValue; }
    void SetSpacing(Vector2 v) {
        spacingValue = v;
        MarkLayoutDirty();
    }
    Corner startCorner() const { return corner; }
    void SetStartCorner(Corner c) {
        corner = c;
        MarkLayoutDirty();
    }
    // The axis filled first.
    Axis startAxis() const { return axis; }
    void SetStartAxis(Axis a) {
        axis = a;
        MarkLayoutDirty();
    }
    Constraint constraint() const { return constraintKind; }
    void SetConstraint(Constraint c) {
        constraintKind = c;
        MarkLayoutDirty();
    }
    // At least 1.
    int constraintCount() const { return count; }
    void SetConstraintCount(int n) {
        count = n < 1 ? 1 : n;
        MarkLayoutDirty();
    }

    // Columns and rows used for `children` cells in the current rect.
    void GridShape(int children, int& columns, int& rows) const;
    Vector2 PreferredSize() const override;
    void Arrange() override;

  private:
    Vector2 cell{100, 100};
    Vector2 spacingValue;
    Corner corner = Corner::UpperLeft;
    Axis axis = Axis::Horizontal;
    Constraint constraintKind = Constraint::Flexible;
    int count = 2;
};

// Per-child layout overrides. Negative preferred sizes mean "unset" (the child's own size).
class LayoutElement : public MonoBehaviour {
  public:
    bool ignoreLayout() const { return ignore; }
    void SetIgnoreLayout(bool v) {
        ignore = v;
        MarkLayoutDirty();
    }
    float preferredWidth() const { return prefW; }
    void SetPreferredWidth(float v) {
        prefW = v;
        MarkLayoutDirty();
    }
    float preferredHeight() const { return prefH; }
    void SetPreferredHeight(float v) {
        prefH = v;
        MarkLayoutDirty();
    }
    // Share of free space along a layout group's axis when the group controls child sizes.
    float flexibleWidth() const { return flexW; }
    void SetFlexibleWidth(float v) {
        flexW = v;
        MarkLayoutDirty();
    }
    float flexibleHeight() const { return flexH; }
    void SetFlexibleHeight(float v) {
        flexH = v;
        MarkLayoutDirty();
    }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void MarkLayoutDirty();
    bool ignore = false;
    float prefW = -1, prefH = -1, flexW = -1, flexH = -1;
};

class ContentSizeFitter : public MonoBehaviour {
  public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit() const { return fitH; }
    void SetHorizontalFit(FitMode m) {
        fitH = m;
        MarkLayoutDirty();
    }
    FitMode verticalFit() const { return fitV; }
    void SetVerticalFit(FitMode m) {
        fitV = m;
        MarkLayoutDirty();
    }

    // Sets the rect's size along the fitted axes now.
    void Fit();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void MarkLayoutDirty();
    FitMode fitH = FitMode::Unconstrained;
    FitMode fitV = FitMode::Unconstrained;
};

// Preferred size of a rect for layout: a LayoutElement's values, else a Text's preferred size,
// else a ContentSizeFitter'd group's preferred size, else the rect's current size.
Vector2 LayoutPreferredSize(RectTransform* rect);
