#pragma once
// A scrolling grid of many items that builds only the cells in view. It sits on the object of a
// vertical ScrollRect and lays out `count` items in rows of `columns` cells down the ScrollRect's
// content; as the content scrolls, cells that leave the view are handed to the items that enter
// it, so a list of 500 levels keeps about as many cells as fit on the screen (plus a row) and costs
// per frame what those cost.
//
//   grid->Fill(levels.size(), Template::Load("UI/Menu/LevelItem"),
//              [&](GameObject* cell, int index) { cell->GetComponent<LevelItem>()->SetData(levels[index]);
//              });
//   grid->ScrollToIndex(11, 0.5f);   // item 11's row at the top of the view, smoothly
//
// Geometry is in the content's units: cells of `cellSize` with `spacing` between them, the rows
// centred across the content's width, `padding` above the first row and below the last. The
// content is anchored to the top of the viewport and sized to hold every row.
//
// Registered for templates as "RecycleGrid": cellSize, spacing, columns, padding.
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

#include <functional>
#include <memory>
#include <vector>

class GameObject;
class RectTransform;
class ScrollRect;
class Template;

class RecycleGrid : public MonoBehaviour {
  public:
    using BindCell = std::function<void(GameObject* cell, int index)>;

    Vector2 cellSize{200, 200};
    Vector2 spacing{0, 0};
    int columns = 1;
    float padding = 0;

    // Shows `count` items; cells are instances of `cellTemplate` (built as needed, kept for reuse)
    // and `bind` fills a cell with an item whenever the cell is given one. Keeps the scroll position
    // (clamped to the new range).
    void Fill(int count, std::shared_ptr<const Template> cellTemplate, BindCell bind);
    // Binds every cell in view again (the items changed, their number did not).
    void RefreshCells();
    // Smoothly (over `duration` seconds, 0 at once) scrolls the row of item `index` to the top of the
    // view, as far as the content's range allows. Out of range is logged and ignored.
    void ScrollToIndex(int index, float duration);

    int Count() const { return count; }
    // The cell showing item `index`, or null when it is out of view.
    GameObject* CellAt(int index) const;
    // Cells built so far (in view or idle).
    int CellCount() const { return static_cast<int>(cells.size()); }
    // Items [first, last) whose cells are in view.
    int FirstVisible() const { return first; }
    int LastVisible() const { return last; }

    // The anchored position of item `index`'s cell centre in the content (whose pivot is its top
    // centre).
    Vector2 CellPosition(int index) const;

    static void Register();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    struct Cell {
        Ref<GameObject> go;
        int index = -1; // -1: idle
    };
    ScrollRect* Scroll() const;
    float Pitch() const { return cellSize.y + spacing.y; }
    void Relayout(bool rebindAll);

    Ref<ScrollRect> scroll;
    int valueListener = 0;
    std::shared_ptr<const Template> cellTemplate;
    BindCell bind;
    int count = 0;
    int first = 0, last = 0;
    std::vector<Cell> cells;
    Ref<RectTransform> mark; // an empty rect the smooth scroll aims at
};
