/*
 * Builds the panel as a stack of pictures on a base frame, with the head named by the hero's table
 * row and a radial timer as the bar. Init creates the children once; the setters then work through
 * the kept pointers and skip a child that could not be made. A value of 0 given to
 * SetHeroBloodValue sets a flag that makes every later call of that setter return at once.
 */
#include "battle/IronquilBlood.h"
#include "battle/HudSprite.h"

#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "ui/WidgetSupport.h"

IronquilBlood* IronquilBlood::IronquilBloodInit(int heroId) {
    _heroInfo* hero = Singleton<TablesManager>::instance()->GetHeroInfo(heroId);
    if (!hero) return nullptr;
    auto* p = new IronquilBlood();
    if (!FinishHudSprite(p, p->initWithSpriteFrame(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("blood_value_1.png")))) return nullptr;
    p->nHeroID = heroId;
    p->fWidth = p->getContentSize().width;
    p->fHeight = p->getContentSize().height;
    const eng::Vec2 c{p->fWidth / 2, p->fHeight / 2};
    ui::addPicture(p, "blood_value_2.png", true, c, 1);
    ui::addPicture(p, "blood_value_4.png", true, c, 3);
    const std::string head = hero->strHeadPicture + ".png";
    eng::Sprite* h = ui::picture(("comm/hero_head/" + head).c_str(), false);
    // The head is tried as a file under comm/hero_head first, then by its bare name as an atlas
    // frame; with neither, pHead stays null and the panel is still returned.
    if (!h) h = ui::picture(head.c_str(), true);
    if (h) {
        h->setPosition(c);
        p->addChild(h, 4);
        p->pHead = h;
    }
    if ((p->pNameLabel = eng::Label::createWithSystemFont("", "", 40))) {
        p->pNameLabel->setPosition({p->fWidth / 2, -10});
        p->addChild(p->pNameLabel, 1);
    }
    if ((p->pBloodBar = ui::picture("blood_value_3.png", true))) {
        if ((p->pBloodTimer = eng::ProgressTimer::create(p->pBloodBar))) {
            p->pBloodTimer->setType(eng::ProgressTimer::Type::Radial);
            p->pBloodTimer->setPosition(c);
            p->addChild(p->pBloodTimer, 6);
            p->pBloodTimer->setPercentage(100);
        }
    }
    ui::addPicture(p, "blood_value_5.png", true, c, 7);
    return p;
}

void IronquilBlood::SetHeroBloodValue(float percent) {
    if (bDead) return;
    if (pBloodTimer) pBloodTimer->setPercentage(percent);
    // Only an exact 0 counts as dead: 0.4 moves the bar but leaves the head untinted.
    if (percent == 0) {
        if (pHead) pHead->runAction(eng::TintTo::create(0.2f, 100, 100, 100));
        bDead = true;
    }
}

// Starts from what the bar shows now, so GetBloodPercent passes through the values in between.
// bDead is neither read nor set here.
void IronquilBlood::AddHeroBloodValue(float percent) {
    if (pBloodTimer)
        pBloodTimer->runAction(eng::ProgressFromTo::create(0.5f, pBloodTimer->getPercentage(), percent));
}

void IronquilBlood::SetNameLable(const std::string& text) {
    if (pNameLabel) pNameLabel->setString(text);
}
