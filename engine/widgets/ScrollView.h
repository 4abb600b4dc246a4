#pragma once
// A scroll view shows a window (view size) onto a larger container; the content offset is the
// container's position (0, 0 = the container's lower-left at the view's lower-left; offsets run
// from the minimum, view size - content size, up to 0). Touches inside the view drag it; the
// owner may refine the hit test. A table view lays cells out in its container from a data
// source, keeps only the visible ones and reuses the rest.
#include <deque>
#include <functional>
#include <vector>

#include "engine/Node.h"

namespace eng {

class TouchListener;

class ScrollView : public Node {
public:
    enum class Direction { Horizontal, Vertical, Both };
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);
    ~ScrollView() override;

    void setViewSize(const Size& s);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    void setContentSize(const Size& s) override;  // the container's size
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    // Clamped to min / max; animated: over kScrollTime through the frame's actions.
    void setContentOffset(Vec2 offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    static constexpr float kScrollTime = 0.15f;

    void setTouchEnabled(bool e);
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return moved_; }
    // Where the current (last) touch began, in world space (convertToNodeSpace for the view's own).
    const Vec2& getTouchPoint() const { return touchPoint_; }
    // Whether a touch at this world point belongs to the view: inside the view rectangle.
    // The owner may replace it (e.g. to exclude a covered corner).
    std::function<bool(const Vec2& world)> hitTest;
    bool isTouchInside(const Vec2& world) const;

    std::function<void(ScrollView*)> onScroll;  // the offset changed

    void visit(Renderer& r, const Affine& parentToWorld) override;
    void update(float dt) override;
    void onEnter() override;

protected:
    virtual void scrolled() {}
    virtual void touchEndedWithoutMove(const Vec2&) {}
    void offsetChanged();
    Vec2 clamp(Vec2 o) const;

    Size viewSize_;
    Node* container_ = nullptr;
    Direction direction_ = Direction::Vertical;
    TouchListener* listener_ = nullptr;
    bool dragging_ = false, moved_ = false;
    Vec2 touchPoint_;
    Vec2 lastOffset_;
    static constexpr int kScrollActionTag = 0x5c011;
};

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    TableViewCell() { ++alive_; }
    ~TableViewCell() override { --alive_; }
    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t i) { idx_ = i; }
    void reset() { idx_ = -1; }
    // Cells that exist right now, in every table view and outside them.
    static int aliveCount() { return alive_; }

private:
    ssize_t idx_ = -1;
    static inline int alive_ = 0;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) = 0;
    // Return a dequeued cell when there is one (table->dequeueCell()), else a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
};

class TableView : public ScrollView {
public:
    enum class FillOrder { TopDown, BottomUp };
    static TableView* create(TableViewDataSource* source, const Size& viewSize);
    bool initWithSource(TableViewDataSource* source, const Size& viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* s) { source_ = s; }
    void setDelegate(TableViewDelegate* d) { delegate_ = d; }
    void setVerticalFillOrder(FillOrder o);
    FillOrder getVerticalFillOrder() const { return order_; }

    // Rebuilds from the data source; the offset goes back to the first cell.
    void reloadData();
    TableViewCell* dequeueCell();
    size_t queuedCellCount() const { return freed_.size(); }
    TableViewCell* cellAtIndex(ssize_t idx) const;  // only visible cells
    void updateCellAtIndex(ssize_t idx);
    const std::vector<TableViewCell*>& visibleCells() const { return used_; }
    // The cell under a world point, or null.
    TableViewCell* cellAtPoint(const Vec2& world) const;
    // The cell's lower-left corner in the container.
    Vec2 offsetFromIndex(ssize_t idx) const;

protected:
    void scrolled() override;
    void touchEndedWithoutMove(const Vec2& world) override;

private:
    void layoutVisible();
    void recycle(TableViewCell* c);
    ssize_t count() const { return ssize_t(starts_.size()); }

    TableViewDataSource* source_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    FillOrder order_ = FillOrder::BottomUp;
    std::vector<float> starts_;  // along the scroll axis, from the container's origin
    std::vector<Size> sizes_;
    std::vector<TableViewCell*> used_;
    std::deque<TableViewCell*> freed_;  // at most peakVisible_ of them
    size_t peakVisible_ = 0;             // the most cells shown at once
};

}  // namespace eng
