/*
 * Shows a long list through a small pool of cells that are moved and bound again as the content
 * scrolls. Awake hooks the ScrollRect; Fill stores the template and binder and sizes the content.
 * Scroll events, Fill and RefreshCells all end in Relayout, which derives the range [first, last)
 * from the content's position and gives idle cells to the items that lack one. Fill needs the
 * ScrollRect that Awake looks up, so it must come after it.
 */
#include "ui/RecycleGrid.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Template.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

void RecycleGrid::Awake() {
    scroll = GetComponent<ScrollRect>();
    if (!scroll) {
        Debug::LogError("RecycleGrid on '" + gameObject()->name + "': no ScrollRect on the same object");
        return;
    }
    // The listener tests this Ref before use, so a scroll event that arrives after the grid is
    // gone does nothing.
    Ref<RecycleGrid> self(this);
    valueListener = scroll->onValueChanged.AddListener([self](Vector2) {
        if (self) self->Relayout(false);
    });
}

void RecycleGrid::OnDestroy() {
    if (scroll) scroll->onValueChanged.RemoveListener(valueListener);
}

ScrollRect* RecycleGrid::Scroll() const {
    return scroll.Get();
}

Vector2 RecycleGrid::CellPosition(int index) const {
    RectTransform* content = Scroll() ? Scroll()->content() : nullptr;
    // columns is a public field, so it is held to at least 1 here and wherever else it divides.
    const int cols = std::max(1, columns);
    const int row = index / cols, col = index % cols;
    const float rowWidth = cols * cellSize.x + (cols - 1) * spacing.x;
    const float width = content ? content->rect().width : rowWidth;
    // With a content width of 700 and three 200 wide cells spaced by 20, rowWidth is 640 and left
    // is 30 - 350 = -320, which puts the cell centres at -220, 0 and 220.
    const float left = (width - rowWidth) / 2 - width / 2; // the content's pivot is its top centre
    return {left + col * (cellSize.x + spacing.x) + cellSize.x / 2,
            -(padding + row * Pitch() + cellSize.y / 2)};
}

void RecycleGrid::Fill(int itemCount, std::shared_ptr<const Template> templ, BindCell binder) {
    ScrollRect* view = Scroll();
    RectTransform* content = view ? view->content() : nullptr;
    if (!content) {
        Debug::LogError("RecycleGrid on '" + gameObject()->name + "': the ScrollRect has no content");
        return;
    }
    if (!templ) {
        Debug::LogError("RecycleGrid on '" + gameObject()->name + "': no cell template");
        return;
    }
    // Pooled cells are instances of the old template, so a different one empties the pool. The
    // test compares pointers: passing the same template again keeps the cells.
    if (templ != cellTemplate) {
        for (Cell& cell : cells)
            if (cell.go) Object::Destroy(cell.go.Get());
        cells.clear();
    }
    cellTemplate = std::move(templ);
    bind = std::move(binder);
    count = std::max(0, itemCount);
    // Rounds up, so 10 items in 3 columns make 4 rows. With 200 high cells, spacing 20 and padding
    // 10 the height is 20 + 800 + 60 = 880.
    const int rows = (count + std::max(1, columns) - 1) / std::max(1, columns);
    const float height = rows > 0 ? 2 * padding + rows * cellSize.y + (rows - 1) * spacing.y : 0;
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, height});
    // Keep the place, inside the new range.
    const float viewHeight =
        (view->viewport() ? view->viewport() : static_cast<RectTransform*>(transform()))->rect().height;
    const Vector2 at = content->anchoredPosition();
    // y grows as the content moves up. A height of 880 in a view of 500 allows 0 to 380; content
    // shorter than the view is held at 0.
    content->SetAnchoredPosition({0, std::clamp(at.y, 0.f, std::max(0.f, height - viewHeight))});
    // The items may differ even when the visible range does not, so the cells are bound again.
    Relayout(true);
}

void RecycleGrid::RefreshCells() {
    Relayout(true);
}

void RecycleGrid::Relayout(bool rebindAll) {
    ScrollRect* view = Scroll();
    RectTransform* content = view ? view->content() : nullptr;
    if (!content || !cellTemplate) return;
    const int cols = std::max(1, columns);
    RectTransform* viewport = view->viewport() ? view->viewport() : static_cast<RectTransform*>(transform());
    const float top = content->anchoredPosition().y; // how far the content has moved up
    const float viewHeight = viewport->rect().height;
    const int rows = (count + cols - 1) / cols;
    // With padding 10, pitch 220, top 450 and a view of 500, the first row is 440 / 220 = 2 and
    // the last is 940 / 220 rounded down, 4. In 3 columns that is items 6 to 14.
    const int firstRow =
        std::clamp(static_cast<int>(std::floor((top - padding) / Pitch())), 0, std::max(0, rows - 1));
    const int lastRow =
        std::clamp(static_cast<int>(std::floor((top + viewHeight - padding) / Pitch())), -1, rows - 1);
    const int newFirst = count > 0 ? firstRow * cols : 0;
    const int newLast = count > 0 ? std::min(count, (lastRow + 1) * cols) : 0;
    // A scroll that stays within the same rows ends here without touching a cell.
    if (!rebindAll && newFirst == first && newLast == last) return;
    first = newFirst;
    // Content pulled far enough below its top can put the last row before the first; max keeps the
    // range from having a negative size.
    last = std::max(newFirst, newLast);

    // Free the cells that left the view; keep those still in it where they are.
    std::vector<bool> shown(static_cast<size_t>(last - first), false);
    // bind runs while cells is being walked, so a binder must not call Fill or RefreshCells on
    // this grid, which could change the vector under the loop.
    for (Cell& cell : cells) {
        if (!cell.go) continue;
        if (cell.index >= first && cell.index < last) {
            shown[cell.index - first] = true;
            if (rebindAll && bind) bind(cell.go.Get(), cell.index);
        } else if (cell.index != -1) {
            cell.index = -1;
            cell.go->SetActive(false);
        }
    }
    // Drops cells whose object was destroyed elsewhere, because the loop below uses cell.go
    // without a check.
    std::erase_if(cells, [](const Cell& c) { return !c.go; });
    // Only moves forward: the cells behind it are in use, so one pass over the pool serves all the
    // new items.
    size_t idle = 0;
    for (int index = first; index < last; ++index) {
        if (shown[index - first]) continue;
        while (idle < cells.size() && cells[idle].index != -1)
            ++idle;
        if (idle == cells.size()) {
            GameObject* go = cellTemplate->Instantiate(content);
            auto* rect = dynamic_cast<RectTransform*>(go->transform());
            if (!rect) {
                Debug::LogError("RecycleGrid: the cell template '" + cellTemplate->name() + "' has no rect");
                Object::Destroy(go);
                return;
            }
            rect->SetAnchors({0.5f, 1}, {0.5f, 1});
            rect->SetSizeDelta(cellSize);
            // idle equals the old size here, so cells[idle] below is this new cell.
            cells.push_back({go, -1});
        }
        Cell& cell = cells[idle];
        cell.index = index;
        auto* rect = static_cast<RectTransform*>(cell.go->transform());
        rect->SetAnchoredPosition(CellPosition(index));
        if (!cell.go->activeSelf()) cell.go->SetActive(true);
        if (bind) bind(cell.go.Get(), index);
    }
}

GameObject* RecycleGrid::CellAt(int index) const {
    for (const Cell& cell : cells)
        if (cell.index == index && cell.go) return cell.go.Get();
    return nullptr;
}

void RecycleGrid::ScrollToIndex(int index, float duration) {
    ScrollRect* view = Scroll();
    RectTransform* content = view ? view->content() : nullptr;
    if (!content) return;
    if (index < 0 || index >= count) {
        Debug::LogError("RecycleGrid on '" + gameObject()->name + "': ScrollToIndex " +
                        std::to_string(index) + " out of range for " + std::to_string(count) + " items");
        return;
    }
    // The item's own cell may not exist while it is out of view, so an empty rect of the same size
    // and place stands in as the scroll target. It is created once and moved on later calls.
    if (!mark) {
        GameObject* go =
            GameObject::Create("ScrollMark", content->gameObject(), std::make_unique<RectTransform>());
        mark = static_cast<RectTransform*>(go->transform());
        mark->SetAnchors({0.5f, 1}, {0.5f, 1});
    }
    mark->SetSizeDelta(cellSize);
    mark->SetAnchoredPosition(CellPosition(index));
    view->ScrollToItem(mark.Get(), duration, ScrollRect::Align::Start);
}

void RecycleGrid::Register() {
    ComponentRegistry::Register<RecycleGrid>("RecycleGrid")
        .Property<Vector2>("cellSize", [](RecycleGrid& g, Vector2 v) { g.cellSize = v; })
        .Property<Vector2>("spacing", [](RecycleGrid& g, Vector2 v) { g.spacing = v; })
        .Property<int>("columns", [](RecycleGrid& g, int v) { g.columns = std::max(1, v); })
        .Property<float>("padding", [](RecycleGrid& g, float v) { g.padding = v; });
}
