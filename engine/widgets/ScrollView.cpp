/*
 * Scrolls a container node inside a fixed window and builds on that a list that holds cells only
 * for the visible part. The offset is the container's position: drags and direct sets report
 * through offsetChanged at once, while an animated scroll moves the container by an action and
 * update notices the difference. offsetChanged calls the scrolled hook, where the table lays out
 * its cells. reloadData fills the start and size arrays that layout and hit tests read, so a table
 * stays empty until it runs. Cells move between used_ and freed_, and the table holds one
 * reference to each cell in either.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Input.h"
#include "engine/widgets/Clip.h"
#include "engine/widgets/WidgetUtil.h"

namespace eng {

namespace {
constexpr float kMoveSlop = 7;  // a touch that travels less than this is a tap

}  // namespace

// ---------------------------------------------------------------- ScrollView

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return widget::build<ScrollView>([&](ScrollView* v) { return v->initWithViewSize(viewSize, container); });
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Node::init()) return false;
    container_ = container ? container : Node::create();
    container_->retain();
    container_->setPosition(Vec2(0, 0));
    addChild(container_);
    setViewSize(viewSize);
    listener_ = TouchListener::create();
    listener_->retain();
    listener_->swallowTouches = true;
    listener_->onTouchBegan = [this](Touch* t) {
        // One finger drags; a second one while it does is left to the views below.
        if (dragging_ || !widget::shownWithAncestors(this) || !isTouchInside(t->getLocation())) return false;
        touchPoint_ = t->getLocation();
        dragging_ = true;
        moved_ = false;
        // A touch catches a running scroll, which would otherwise keep moving the container under
        // the finger.
        container_->stopActionByTag(kScrollActionTag);
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t) {
        // Once past the slop the touch stays a drag, even if it returns to its start, so its end
        // is not taken for a tap. Later steps count from the previous location, so the content
        // does not jump to make up the slop.
        if ((t->getLocation() - touchPoint_).length() > kMoveSlop) moved_ = true;
        if (!moved_) return;
        // The drag is measured in this view's space so a turned or scaled view drags right.
        Vec2 d = convertToNodeSpace(t->getLocation()) - convertToNodeSpace(t->getPreviousLocation());
        if (direction_ == Direction::Horizontal) d.y = 0;
        if (direction_ == Direction::Vertical) d.x = 0;
        // Content that fits in the view has nothing to show by dragging: it stays where the owner
        // put it, or a short list would be left hanging away from its place.
        const Vec2 least = minContainerOffset();
        if (least.x >= 0) d.x = 0;
        if (least.y >= 0) d.y = 0;
        if (d.x == 0 && d.y == 0) return;
        setContentOffset(getContentOffset() + d);
    };
    listener_->onTouchEnded = [this](Touch* t) {
        dragging_ = false;
        if (!moved_) touchEndedWithoutMove(t->getLocation());
    };
    listener_->onTouchCancelled = [this](Touch*) { dragging_ = false; };
    addEventListener(listener_);
    return true;
}

ScrollView::~ScrollView() {
    if (container_) container_->release();
    if (listener_) listener_->release();
}

void ScrollView::setViewSize(const Size& s) {
    viewSize_ = s;
    // The base is called by name because this class's setContentSize resizes the container
    // instead.
    Node::setContentSize(s);
}

void ScrollView::setContentSize(const Size& s) {
    if (!container_) {  // during init, before the container exists
        Node::setContentSize(s);
        return;
    }
    container_->setContentSize(s);
    // Setting the current offset again clamps it to the new range, ends an animated scroll and
    // notifies the listeners.
    setContentOffset(getContentOffset());
}

void ScrollView::setTouchEnabled(bool e) {
    if (listener_) listener_->setEnabled(e);
}

bool ScrollView::isTouchInside(const Vec2& world) const {
    if (hitTest) return hitTest(world);
    Vec2 p = convertToNodeSpace(world);
    return p.x >= 0 && p.y >= 0 && p.x <= viewSize_.width && p.y <= viewSize_.height;
}

// The container's scale counts: content 400 wide at scale 1.5 in a view of 300 gives -300.
Vec2 ScrollView::minContainerOffset() const {
    const Size& cs = container_->getContentSize();
    return {viewSize_.width - cs.width * container_->getScaleX(),
            viewSize_.height - cs.height * container_->getScaleY()};
}

Vec2 ScrollView::maxContainerOffset() const { return {0, 0}; }

Vec2 ScrollView::clamp(Vec2 o) const {
    // Content shorter than the view may sit anywhere between its two ends.
    Vec2 a = minContainerOffset(), b = maxContainerOffset();
    // std::clamp needs its bounds in order, and the minimum lies above 0 for short content: 200 in
    // a view of 300 allows 0..100, while 500 allows -200..0.
    return {std::clamp(o.x, std::min(a.x, b.x), std::max(a.x, b.x)),
            std::clamp(o.y, std::min(a.y, b.y), std::max(a.y, b.y))};
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    offset = clamp(offset);
    // A scroll still running would overwrite the new position on its next step. In the animated
    // case nothing is reported here; update does so as the container moves.
    container_->stopActionByTag(kScrollActionTag);
    if (animated) {
        Action* a = MoveTo::create(kScrollTime, offset);
        a->setTag(kScrollActionTag);
        container_->runAction(a);
        return;
    }
    container_->setPosition(offset);
    offsetChanged();
}

void ScrollView::offsetChanged() {
    // Recording the offset keeps update from reporting the same move again.
    lastOffset_ = getContentOffset();
    scrolled();
    if (onScroll) onScroll(this);
}

void ScrollView::onEnter() {
    Node::onEnter();
    // Off the scene a drag's end never comes: a view back on it starts free.
    dragging_ = false;
    scheduleUpdate();
}

void ScrollView::update(float) {
    if (!(getContentOffset() == lastOffset_)) offsetChanged();  // an animated scroll moved it
}

void ScrollView::visit(Renderer& r, const Affine& parentToWorld) {
    if (!isVisible()) return;
    Affine toWorld = parentToWorld.concat(getNodeToParentTransform());
    // The clip rectangle is in the view's own space, so the renderer is given the world-to-view
    // transform.
    ClipRenderer clip(r, toWorld.inverse(), {Rect(0, 0, viewSize_.width, viewSize_.height)});
    Node::visit(clip, parentToWorld);
}

// ---------------------------------------------------------------- TableView

TableViewCell* TableViewCell::create() { return makeRef<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* source, const Size& viewSize) {
    return widget::build<TableView>([&](TableView* t) { return t->initWithSource(source, viewSize); });
}

bool TableView::initWithSource(TableViewDataSource* source, const Size& viewSize) {
    if (!initWithViewSize(viewSize, nullptr)) return false;
    source_ = source;
    return true;
}

TableView::~TableView() {
    for (auto* c : used_) c->release();
    for (auto* c : freed_) c->release();
}

void TableView::setVerticalFillOrder(FillOrder o) {
    if (o == order_) return;
    order_ = o;
    // Cell positions and the starting offset both depend on the order, so the layout is built
    // anew.
    if (source_) reloadData();
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || idx >= count()) return {};
    if (direction_ == Direction::Horizontal) return {starts_[idx], 0};
    if (order_ == FillOrder::BottomUp) return {0, starts_[idx]};
    // starts_ counts from the first cell but y grows upwards, so top-down flips it. With heights
    // 40, 60 and 50, cell 1 starts at 40 and lands at 150 - 40 - 60 = 50.
    float total = container_->getContentSize().height;
    return {0, total - starts_[idx] - sizes_[idx].height};
}

// Detaches a cell and hands the table's reference to the queue, or drops it when the queue is
// full. Callers take the cell out of used_ themselves.
void TableView::recycle(TableViewCell* c) {
    c->removeFromParentAndCleanup(true);
    c->reset();
    // A data source that builds a new cell each time never dequeues: a queue longer than one
    // screenful would only grow, one screenful per reload.
    if (freed_.size() >= std::max<size_t>(peakVisible_, 1)) {
        c->release();
        return;
    }
    freed_.push_back(c);  // keeps the reference used_ had
}

// Gives out the cell queued longest, or null when there is none. Its reference passes to the
// autorelease pool, so the cell survives only if it is retained before the pool drains, as
// updateCellAtIndex does.
TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    TableViewCell* c = freed_.front();
    freed_.pop_front();
    c->autorelease();  // the caller hands it back through the data source
    return c;
}

void TableView::reloadData() {
    // Shown cells are queued before layout so the data source can dequeue them for the new
    // contents.
    for (auto* c : used_) recycle(c);
    used_.clear();
    starts_.clear();
    sizes_.clear();
    ssize_t n = source_ ? std::max<ssize_t>(0, source_->numberOfCellsInTableView(this)) : 0;
    float pos = 0, across = 0;
    bool horizontal = direction_ == Direction::Horizontal;
    for (ssize_t i = 0; i < n; ++i) {
        Size s = source_->tableCellSizeForIndex(this, i);
        // Each cell starts where the one before it ended: heights 40, 60 and 50 give starts 0, 40
        // and 100, and a length of 150.
        starts_.push_back(pos);
        sizes_.push_back(s);
        pos += horizontal ? s.width : s.height;
        across = std::max(across, horizontal ? s.height : s.width);
    }
    Size content = horizontal ? Size(pos, std::max(across, viewSize_.height)) : Size(std::max(across, viewSize_.width), pos);
    container_->setContentSize(content);
    Vec2 first{0, 0};
    // Top-down, the container's top edge is put at the view's top: a view of 300 with content 1000
    // gives -700, and content 150 gives 150.
    if (!horizontal && order_ == FillOrder::TopDown) first.y = viewSize_.height - content.height;
    setContentOffset(first);
    layoutVisible();
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    for (auto* c : used_)
        if (c->getIdx() == idx) return c;
    return nullptr;
}

// Asks the data source for a fresh cell, both for owners and for layoutVisible. The old cell is
// recycled first, so the source may dequeue and refill it. The size from the last reloadData stays
// in use, so a changed size needs a reload.
void TableView::updateCellAtIndex(ssize_t idx) {
    if (idx < 0 || idx >= count() || !source_) return;
    if (TableViewCell* old = cellAtIndex(idx)) {
        used_.erase(std::find(used_.begin(), used_.end(), old));
        recycle(old);
    }
    TableViewCell* c = source_->tableCellAtIndex(this, idx);
    // With null the index stays without a cell, and the next layout asks again if it is visible.
    if (!c) return;
    // This is the reference used_ holds; recycle or the destructor gives it up.
    c->retain();
    c->setIdx(idx);
    c->setAnchorPoint(Vec2(0, 0));
    c->setPosition(offsetFromIndex(idx));
    if (c->getParent() != container_) container_->addChild(c);
    used_.push_back(c);
}

void TableView::layoutVisible() {
    if (!source_) return;
    bool horizontal = direction_ == Direction::Horizontal;
    Vec2 off = getContentOffset();
    // Negating the offset gives the window in container coordinates: -120 with a view of 300 shows
    // 120 to 420. A cell that ends at exactly 120 does not count as visible.
    float lo = horizontal ? -off.x : -off.y;
    float hi = lo + (horizontal ? viewSize_.width : viewSize_.height);
    auto visible = [&](ssize_t i) {
        Vec2 p = offsetFromIndex(i);
        float a = horizontal ? p.x : p.y;
        float e = a + (horizontal ? sizes_[i].width : sizes_[i].height);
        return e > lo && a < hi;
    };
    // Cells that left the window are recycled before gaps are filled, so they can be reused in the
    // same pass. k stays put after an erase because the next cell has moved into its place.
    for (size_t k = 0; k < used_.size();) {
        TableViewCell* c = used_[k];
        if (c->getIdx() >= count() || !visible(c->getIdx())) {
            used_.erase(used_.begin() + ssize_t(k));
            recycle(c);
        } else {
            ++k;
        }
    }
    // Every index is tested on each layout, so the cost of a scroll grows with the number of
    // cells.
    for (ssize_t i = 0; i < count(); ++i)
        if (visible(i) && !cellAtIndex(i)) updateCellAtIndex(i);
    peakVisible_ = std::max(peakVisible_, used_.size());
}

void TableView::scrolled() {
    if (!starts_.empty() || !used_.empty()) layoutVisible();
}

TableViewCell* TableView::cellAtPoint(const Vec2& world) const {
    Vec2 p = container_->convertToNodeSpace(world);
    for (auto* c : used_) {
        Vec2 o = offsetFromIndex(c->getIdx());
        const Size& s = sizes_[size_t(c->getIdx())];
        // The far edges are excluded, so a point on the border between two cells belongs to just
        // one.
        if (p.x >= o.x && p.y >= o.y && p.x < o.x + s.width && p.y < o.y + s.height) return c;
    }
    return nullptr;
}

void TableView::touchEndedWithoutMove(const Vec2& world) {
    // The finger may have slipped out of the view within the slop, and partly hidden cells reach
    // past its edge, so the end point is tested too.
    if (!delegate_ || !isTouchInside(world)) return;
    if (TableViewCell* c = cellAtPoint(world)) delegate_->tableCellTouched(this, c);
}

}  // namespace eng
