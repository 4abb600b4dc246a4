/*
 * Creates and removes the waiting box, message box, shade and popups of one owner node, and keeps
 * a reference to each. Opening adds the node to the owner and starts its actions; closing plays a
 * shrink animation first, except for the waiting box and RemovePopup, which act at once. Time-outs
 * and animation ends come back through callbacks that run as actions on the nodes themselves, so
 * stopping a node's actions also cancels its callback. State is cleared before nodes are removed
 * or handlers run, so new dialogs can be opened from there.
 */
#include "ui/DialogHost.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "ui/BaseLayer.h"
#include "ui/EffectSprite.h"

using namespace eng;

namespace ui {

WaitingStyle WaitingStyle::Spinner() { return {}; }

// Only the pointer to the picture name is kept, and it is read each time a box is shown, so the
// string has to outlive the style.
WaitingStyle WaitingStyle::Picture(const char* picture, float seconds) {
    WaitingStyle s;
    s.size = Size(320, 180);
    s.picture = picture;
    s.parentTag = 0;
    s.scaled = true;
    s.z = 30;
    s.seconds = seconds;
    return s;
}

DialogHost::DialogHost(Node* owner, WaitingStyle waiting, int messageZ)
    : owner_(owner), waitingStyle_(waiting), messageZ_(messageZ) {}

// The message box may finish its animation, because its callback doesn't refer to this object. The
// nodes themselves stay with the owner.
DialogHost::~DialogHost() {
    // The time-out and popup callbacks point at this object: none may run once it is gone.
    if (waiting_) waiting_->stopAllActions();
    for (Slot& p : popups_) p.node->stopAllActions();
}

float DialogHost::Scale() const { return nScaleUIPercent; }

// ------------------------------------------------------------------ waiting box

bool DialogHost::ShowWaiting(int waitingType) {
    if (waiting_ || !owner_) return false;
    const WaitingStyle& st = waitingStyle_;
    DialogLayer* box = DialogLayer::create(st.size);
    if (!box) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float s = Scale();
    box->SetParentTag(st.parentTag);
    box->SetWaitingType(waitingType);
    box->SetTouchedValue(true);
    const Vec2 centre(st.size.width / 2, st.size.height / 2);
    if (st.picture) {
        // A picture that can't be loaded leaves an empty box, which still waits and times out.
        if (Sprite* p = Sprite::create(st.picture)) {
            p->setPosition(centre);
            box->AddSprite(p, centre, 30, -1);
        }
    } else {
        const int effect = waitingType == 1 ? st.spinnerEffectType1 : st.spinnerEffect;
        if (EffectSprite* e = EffectSprite::initEffectType(1, effect, 0, true)) {
            e->setPosition(centre);
            box->addChild(e, 10);
        }
    }
    if (st.scaled) {
        box->setAnchorPoint(Vec2(0, 0));
        // The lower left corner is moved by half the scaled size. For a 960 by 640 window, a 320
        // by 180 box and scale 1.5 that is 480 - 240 = 240 and 320 - 135 = 185.
        box->setPosition(win.width / 2 - centre.x * s, win.height / 2 - centre.y * s);
        box->setScale(s);
    } else {
        box->setPosition(win.width / 2 - centre.x, win.height / 2 - centre.y);
    }
    owner_->addChild(box, st.z);
    // A time of 0 or more is used as it stands; a negative one takes the global waiting time as it
    // is now.
    const float seconds = st.seconds < 0 ? float(nWaitTimeSeconds) : st.seconds;
    box->runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] { WaitingTimedOut(); })));
    waiting_ = box;
    waitingType_ = waitingType;
    return true;
}

void DialogHost::WaitingTimedOut() {
    if (!waiting_) return;
    // The time-out fires once per box. If the handler leaves the box up, it stays until
    // RemoveWaiting, and ShowWaiting returns false until then.
    if (onWaitingTimeout) onWaitingTimeout(waitingType_);
    else RemoveWaiting();
}

void DialogHost::RemoveWaiting() {
    if (!waiting_) return;
    RefPtr<DialogLayer> box = waiting_;  // may be removed from inside its own time-out
    // From here on IsWaiting is false, so a new waiting box can be shown even while the old one is
    // being taken down.
    waiting_.reset();
    waitingType_ = 0;
    box->stopAllActions();
    box->removeAllChildrenWithCleanup(true);
    box->removeFromParentAndCleanup(true);
}

// ------------------------------------------------------------------ message box

void DialogHost::ShowMessage(const std::string& text) {
    // The text is kept even without an owner or while a box is open, so MessageText can differ
    // from what the open box shows.
    messageText_ = text;
    if (message_ || !owner_) return;
    MessageDialogLayer* box = makeRef<MessageDialogLayer>();
    if (!box) return;
    const float s = Scale();
    const PopupMotion m = PopupMotion::MessageBox();
    box->setScale(0);
    box->setTag(kMessageTag);
    box->setMessageText(messageText_.c_str(), int(messageText_.size()));
    owner_->addChild(box, messageZ_);
    // Overshoots and settles: at scale 2 the box grows from 0 to 2.3 and then shrinks to 2.2.
    box->runAction(Sequence::create(ScaleTo::create(m.growSeconds, m.grow * s), ScaleTo::create(m.settleSeconds, m.settle * s)));
    message_ = box;
}

void DialogHost::RemoveMessage() {
    if (!message_) return;
    // The box is forgotten at once, so a message shown while it shrinks gets a box of its own.
    RefPtr<MessageDialogLayer> box = message_;
    message_.reset();
    messageText_.clear();
    const float s = Scale();
    const PopupMotion m = PopupMotion::MessageBox();
    // Ends an opening animation that is still running, which would otherwise change the scale at
    // the same time as the shrink.
    box->stopAllActions();
    box->runAction(Sequence::create(ScaleTo::create(m.shrinkSeconds, m.shrink * s), ScaleTo::create(m.closeSeconds, 0),
                                    CallFuncN::create([](Node* n) { n->removeFromParentAndCleanup(true); })));
}

// ------------------------------------------------------------------ shade

void DialogHost::ShowShade() {
    // Made once and then only shown or hidden; if the picture failed to load, the next call tries
    // again.
    if (!shade_ && owner_) {
        Sprite* shade = Sprite::create("blockbk.png");
        if (!shade) return;  // no picture: popups go without a shade
        const Size win = Director::getInstance()->getWinSize();
        shade->setScale(Scale());
        shade->setPosition(win.width / 2, win.height / 2);
        owner_->addChild(shade, 90);
        shade_ = shade;
    }
    if (shade_) shade_->setVisible(true);
}

void DialogHost::HideShade() {
    if (shade_) shade_->setVisible(false);
}

bool DialogHost::ShadeShown() const { return shade_ && shade_->isVisible(); }

// ------------------------------------------------------------------ popups

bool DialogHost::OpenPopup(int key, Node* popup, int z, int tag, const PopupMotion& motion) {
    // A popup that is still shrinking keeps its key, so the same key can't be opened again until
    // the close has finished.
    if (!popup || !owner_ || GetPopup(key)) return false;
    const float s = Scale();
    popup->setScale(0);
    popup->setTag(tag);
    owner_->addChild(popup, z);
    popup->runAction(Sequence::create(ScaleTo::create(motion.growSeconds, motion.grow * s),
                                      ScaleTo::create(motion.settleSeconds, motion.settle * s)));
    popups_.push_back({key, popup, motion});
    return true;
}

Node* DialogHost::GetPopup(int key) const {
    for (const Slot& p : popups_)
        if (p.key == key) return p.node.get();
    return nullptr;
}

void DialogHost::ClosePopups() {
    const float s = Scale();
    for (Slot& p : popups_) {
        // Also drops the callback of an earlier close, so a second call restarts the shrink
        // instead of finishing twice.
        p.node->stopAllActions();
        // Every popup carries the callback, and the shortest animation decides. If one takes 0.2
        // seconds and another 0.3, both are removed after 0.2.
        p.node->runAction(Sequence::create(ScaleTo::create(p.motion.shrinkSeconds, p.motion.shrink * s),
                                           ScaleTo::create(p.motion.closeSeconds, 0),
                                           CallFunc::create([this] { PopupsShrunk(); })));
    }
}

void DialogHost::PopupsShrunk() {
    std::vector<Slot> open;
    // The local list keeps the popups alive while they are removed, including the one whose action
    // is running this code. It also leaves popups_ empty, so the handler can open new popups under
    // the same keys.
    open.swap(popups_);
    // Removal with cleanup stops the other popups' animations, so this runs once per close.
    for (Slot& p : open) p.node->removeFromParentAndCleanup(true);
    if (onPopupsClosed) onPopupsClosed();
}

// Doesn't call onPopupsClosed, even when the last popup goes. An unknown key is ignored.
void DialogHost::RemovePopup(int key) {
    auto it = std::find_if(popups_.begin(), popups_.end(), [key](const Slot& p) { return p.key == key; });
    if (it == popups_.end()) return;
    // Taken before the erase, which destroys the slot and its reference.
    RefPtr<Node> node = it->node;
    popups_.erase(it);
    node->removeFromParentAndCleanup(true);
}

}  // namespace ui
