/*
 * Builds the closing panel in one pass, then animates it from update. ShowResult picks a Layout by
 * GamePlayMode and writes the rows, startBars loads the shown values and gains, and placeBars
 * draws them; countExp and countUp later move the same fields one unit at a time. The limits must
 * be read before ShowResult, since the bars divide by them. Mode 1 takes its own path through
 * showTrial and does not count. The panel is left through leaveTo, either from a button release or
 * from the timed AutoReturn.
 */
#include "battle/BattleResultLayer.h"

#include <algorithm>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Input.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"
#include "net/MessageCommand.h"
#include "ui/ButtonSprite.h"
#include "ui/EffectSprite.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

// Indexes into CPlayerData.nAttr, the local player's own totals, as opposed to the values held in
// a room seat.
constexpr int kLevelAttr = 0, kVipAttr = 1, kExpAttr = 3, kBestTrialAttr = 16, kJusticeAttr = 37, kHonorAttr = 38;
// Screen numbers that leaveTo hands to the loading scene hook.
constexpr int kRoomScreen = 9, kWorldMapScreen = 35;
constexpr int kPromptShop = 1, kPromptKind2 = 2, kPromptHeroes = 3;
constexpr float kPressScale = 1.1f, kPressSeconds = 0.1f;
const Color3B kRowColour{246, 235, 189}, kBarColour{142, 86, 49};

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// The first seat among first..last holding the local player, or -1.
int ownSeat(int first, int last) {
    if (CPlayerData.nPlayerID == 0) return -1;  // an empty seat is nobody's
    // Both ends are included, so callers pass 3 for a room of four seats and 7 for one of eight.
    for (int i = first; i <= last; ++i)
        if (CBattleRoom.seats[i].nPlayerID == CPlayerData.nPlayerID) return i;
    return -1;
}

// A table with a need or limit of 0 fills the bar rather than dividing by zero.
float percentOf(int shown, int whole) { return whole > 0 ? float(shown * 100 / whole) : 100.0f; }

std::string outOf(int shown, int whole) { return Int2Str(shown) + "/" + Int2Str(whole); }

// The experience total at which a level begins. A missing row also gives 0, so a caller that
// subtracts two starts has to check the rows itself first.
int levelStart(int id) {
    const _game_level* row = tables()->GetMapGameLevelDataInfo(id);
    return row ? row->nCol1 : 0;
}

// The name is a fixed array that may be filled to its last byte without a terminator; strnlen
// keeps the read inside it.
std::string seatName(const _RoomPlayerInfo& seat) {
    return std::string(seat.strPlayerName, strnlen(seat.strPlayerName, sizeof seat.strPlayerName));
}

// A number of digit pictures centred on at; left out when the digits cannot be loaded.
void addCentredNumber(Node* parent, int value, const Vec2& at, float scale) {
    NumberSprite* n = NumberSprite::initSpriteType("comm/lilian_number");
    if (!n) return;
    const std::string digits = Int2Str(value);
    const float c = n->fCellWidth;
    n->SetNumber(digits.c_str());
    n->setScale(scale);
    // Steps back half the row's width, then forward half a cell. Three digits of width 20 around x
    // = 100 give 100 - 30 + 10 = 80, with the others at 100 and 120.
    n->setPosition({at.x - float(digits.size()) * c / 2 + c / 2, at.y});
    parent->addChild(n, 3);
}

}  // namespace

BattleResultLayer* BattleResultLayer::create() { return makeRef<BattleResultLayer>(); }

bool BattleResultLayer::init() {
    if (!BaseLayer::init()) return false;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    setTag(kOwnTag);
    sizeScreen = sizeWin = Director::getInstance()->getWinSize();
    ptVisibleOrigin = Director::getInstance()->getVisibleOrigin();
    // Without this row both limits stay 0: percentOf then shows full bars, and countUp applies no
    // upper bound.
    if (const _experience_data_info* limits = tables()->GetMapExprienceDataInfo(1)) {
        nHonorLimit = limits->nCol5;
        nJusticeLimit = limits->nCol6;
    }
    bGameStatus = 1;
    eng::gamelog::write("screen", "BattleResultLayer mode=" + Int2Str(GamePlayMode) +
                                      " result=" + Int2Str(nGameBattleResult));
    // Needs the window size and the limits set above, because every position and bar percentage is
    // computed from them here and not again later.
    ShowResult();
    scheduleUpdate();
    // The timer is started in all modes, but AutoReturn acts in mode 2 alone; elsewhere the panel
    // waits for the button.
    runAction(Sequence::create(DelayTime::create(kAutoReturnSeconds),
                               CallFuncN::create([this](Node* n) { AutoReturn(n); })));
    CheckUpdateNewOpened(CPlayerData.nAttr[kLevelAttr]);
    return true;
}

void BattleResultLayer::onExit() {
    // Comes first because the bars and labels are kept as raw pointers to children. Once the
    // children are removed those pointers may dangle, and a further counting step would write
    // through them.
    unscheduleUpdate();
    removeAllChildrenWithCleanup(true);
    Director::getInstance()->purgeCachedData();
    // The vector holds its own references, so the buttons outlive their removal as children until
    // this point.
    vecButtons.clear();
    BaseLayer::onExit();
}

// ------------------------------------------------------------------ building

const BattleResultLayer::Layout* BattleResultLayer::layoutFor(int mode) {
    // Apart from the picture, the numbers are offsets from the window centre, in the order
    // buttonY, expBarY, expLabelX, attrY, honorBarX, justiceBarX. The boss layout differs from the
    // PVE one only in expLabelX, 246 against 248.
    static const Layout pve{"comm/pve_end/pve_end.png", -191, -150, 248, -100, -171, 145};
    static const Layout boss{"comm/pve_end/pve_end.png", -191, -150, 246, -100, -171, 145};
    static const Layout pvp{"comm/pvp_end/pvp_end.png", -180, -139, 246, -87, -170, 142};
    switch (mode) {
        case 0: case 3: case 6: return &pve;
        case 5: return &boss;
        case 2: case 4: return &pvp;
        // Covers mode 1, which has its own panel, and unknown modes, for which ShowResult then
        // adds no picture, rows or button.
        default: return nullptr;
    }
}

// Here y is a finished window coordinate, not an offset. The button goes into vecButtons as well
// as the child list, because the touch handlers look for hits in the vector.
void BattleResultLayer::addButton(const char* picture, float y) {
    ButtonSprite* b = ButtonSprite::InitButtonFile(picture, picture, picture);
    if (!b) return;
    b->nButtonID = kReturnButtonID;
    b->setPosition({sizeScreen.width / 2, y});
    addChild(b, 10);
    vecButtons.emplace_back(b);
}

void BattleResultLayer::ShowResult() {
    const float W = sizeScreen.width, H = sizeScreen.height;
    const int mode = GamePlayMode;
    const Layout* layout = layoutFor(mode);
    if (mode == 1) {
        showTrial();
    } else if (layout) {
        ui::addPicture(this, layout->picture, false, {W / 2, H / 2}, 0);
        addButton("comm/pve_end/pve_end_return.png", H / 2 + layout->buttonY);
        ShowBattleResult();
        if (mode == 0 && nGameBattleResult == 2) {
            ShowPveLoseBattleReport();
            return;  // a lost copy shows the totals as they stand: no awards, nothing counts
        }
        // Mode 0 always uses seat 0 without comparing ids. Modes 2 and 4 search eight seats, the
        // remaining layouts four; -1 means the local player has no seat and gets no bars.
        const int seat = mode == 0 ? 0 : ownSeat(0, mode == 2 || mode == 4 ? 7 : 3);
        if (seat >= 0) {
            const _RoomPlayerInfo& r = CBattleRoom.seats[seat];
            // A seat holds the values before the battle in its nOrg fields and the gains in nExp,
            // nJustice and nHonor, so the bars start from the former and count by the latter.
            const bool withExp = startBars({r.nOrgLevel, r.nOrgExp, r.nExp, r.nOrgJustice, r.nJustice, r.nOrgHonor,
                                            r.nHonor});
            placeBars(*layout, withExp);
        }
        // Modes 3 and 6 list awards for all filled seats, so they do not depend on finding the
        // local player's own.
        if (seat >= 0 || mode == 3 || mode == 6) showAwards();
    }
    // Raised even when no seat was found and no bars exist: the gains are then 0 and the first
    // counting pass clears each flag. Mode 1 raises them too, but update returns before reading
    // them.
    bExpCounting = bJusticeCounting = bHonorCounting = true;
}

void BattleResultLayer::showTrial() {
    const float s = nScaleUIPercent, W = sizeScreen.width, H = sizeScreen.height;
    ui::addPicture(this, "comm/lilian/experience.png", false, {W / 2, H / 2}, 0);
    addButton("comm/lilian/experience_out.png", H / 2 - 114);
    const int score = nLilianScore;
    int best = CPlayerData.nAttr[kBestTrialAttr];
    // A tie sends nothing. The stored best is left as it is and only the local copy takes the new
    // score, so the panel shows the new record without waiting for an answer.
    if (score > best) {
        Singleton<MessageCommand>::instance()->ProcessPlayerBattleReportPacket(1, 0, 0, score, -1);
        best = score;
    }
    // Cleared only after the score was copied; the panel below draws from the copy.
    nLilianScore = 0;
    addCentredNumber(this, score, {W / 2, H / 2 + 17}, 1.0f);
    addCentredNumber(this, best, {W / 2 + 76, H / 2 - 58}, 0.3f * s);
}

bool BattleResultLayer::startBars(const BarStart& b) {
    // The index names the row where the next level begins. At level 50 it stays 50, so both ends
    // of the bar are the same row, the need is 0 and the bar is drawn full.
    nLevelIndex = std::min(b.level + 1, kLastLevelRow);
    nJusticeGain = b.justiceGain;
    nHonorGain = b.honorGain;
    nJusticeShown = b.justice;
    nHonorShown = b.honor;
    nExpLeft = b.expGain;
    // The honour and justice values are already loaded here, so false rules out only the
    // experience bar; ShowResult still places the other two.
    if (!tables()->GetMapGameLevelDataInfo(nLevelIndex)) return false;
    const bool current = b.level != 0 && tables()->GetMapGameLevelDataInfo(b.level);
    const int start = current ? levelStart(b.level) : 0;
    // With level 5 starting at 100, level 6 at 250 and a total of 180, the need is 150 and the
    // shown part 80. At level 0, or without a row for the level, the start is 0 and the shown part
    // begins at 0.
    nExpNeed = levelStart(nLevelIndex) - start;
    nExpShown = current ? b.exp - start : 0;
    // Mode 0 shows a total below its level's start as 0; the other modes keep the plain
    // difference.
    if (GamePlayMode == 0) {
        nExpNeed = std::max(nExpNeed, 0);
        nExpShown = std::max(nExpShown, 0);
    }
    return true;
}

void BattleResultLayer::placeBars(const Layout& layout, bool withExp) {
    const float W = sizeScreen.width, H = sizeScreen.height;
    auto bar = [this](const char* picture, const Vec2& at, int shown, int whole) -> ProgressTimer* {
        Sprite* fill = Sprite::create(picture);
        ProgressTimer* timer = fill ? ProgressTimer::create(fill) : nullptr;
        if (!timer) return nullptr;  // no picture: the label stands alone
        timer->setType(ProgressTimer::Type::Bar);
        // The bar changes in width alone, and the midpoint at x = 0 holds its left edge still, so
        // it fills to the right.
        timer->setBarChangeRate({1, 0});
        timer->setMidpoint({0, 0});
        timer->setPosition(at);
        timer->setPercentage(percentOf(shown, whole));
        addChild(timer, 10);
        return timer;
    };
    const float attrY = H / 2 + layout.attrY;
    // Without experience data pExpBar and pExpLabel stay null, which countExp allows for.
    if (withExp) {
        const float y = H / 2 + layout.expBarY;
        pExpBar = bar("comm/pvp_end/pvp_end_exp.png", {W / 2 - 19, y}, nExpShown, nExpNeed);
        pExpLabel = addText(outOf(nExpShown, nExpNeed), W / 2 + layout.expLabelX, y, 17, 10);
        if (pExpLabel) pExpLabel->setColor(kBarColour);
    }
    pJusticeBar = bar("comm/pvp_end/pvp_end_honor.png", {W / 2 + layout.justiceBarX, attrY}, nJusticeShown,
                      nJusticeLimit);
    if ((pJusticeLabel = addText(outOf(nJusticeShown, nJusticeLimit), W / 2 + 265, attrY, 17, 10)))
        pJusticeLabel->setColor(kBarColour);
    pHonorBar = bar("comm/pvp_end/pvp_end_honor.png", {W / 2 + layout.honorBarX, attrY}, nHonorShown, nHonorLimit);
    if ((pHonorLabel = addText(outOf(nHonorShown, nHonorLimit), W / 2 - 48, attrY, 17, 10)))
        pHonorLabel->setColor(kBarColour);
}

void BattleResultLayer::ShowPveLoseBattleReport() {
    const int* a = CPlayerData.nAttr;
    // A lost copy reads the totals from CPlayerData instead of the seat and passes 0 for each
    // gain. If the next level's row is missing, no bars are placed at all, not even honour and
    // justice.
    if (!startBars({a[kLevelAttr], a[kExpAttr], 0, a[kJusticeAttr], 0, a[kHonorAttr], 0})) return;
    placeBars(*layoutFor(0), true);
}

// The label belongs to this layer as a child; the returned pointer is for colouring or later
// updates and is null when no label could be made, so callers test it.
Label* BattleResultLayer::addText(const std::string& text, float x, float y, float size, int z, int tag) {
    Label* label = Label::createWithSystemFont(text, "", size, Size(), TextHAlign::Left, TextVAlign::Top);
    if (!label) return nullptr;
    label->setPosition({x, y});
    addChild(label, z, tag);
    return label;
}

void BattleResultLayer::addBadge(int vipLevel, float x, float y) {
    const std::string file = "SandUI/sandbox_hero_vip" + Int2Str(vipLevel) + ".png";
    if (Sprite* badge = Sprite::create(file)) {
        badge->setScale(0.7f);
        badge->setPosition({x, y});
        addChild(badge, 1);
    }
}

void BattleResultLayer::ShowBattleResult() {
    const float W = sizeScreen.width, H = sizeScreen.height;
    const int mode = GamePlayMode;
    auto rowText = [this](const std::string& text, float x, float y, int tag = -1) {
        if (Label* l = addText(text, x, y, 18, 10, tag)) l->setColor(kRowColour);
    };
    if (mode == 0) {
        // After a loss the level comes from the player's own data and the justice column reads 0,
        // so the seat's result values are not used.
        const bool lost = nGameBattleResult == 2;
        const _RoomPlayerInfo& r = CBattleRoom.seats[0];
        const float y = H / 2 + 102;
        addBadge(CPlayerData.nAttr[kVipAttr], W / 2 - 263, y);
        rowText(std::string(CPlayerData.strRoleName, strnlen(CPlayerData.strRoleName, sizeof CPlayerData.strRoleName)),
                W / 2 - 168, y);
        rowText(Int2Str(lost ? CPlayerData.nAttr[kLevelAttr] : r.nOrgLevel), W / 2 - 70, y, kLevelLabelTag);
        rowText(lost ? "0" : Int2Str(r.nJustice), W / 2 + 240, y);
    } else if (mode == 3 || mode == 5 || mode == 6) {
        // k counts filled seats, not seat numbers: with seats 0 and 2 taken, the rows are 0 and 1
        // and no gap is left.
        int k = 0;
        for (int i = 0; i < 4; ++i)
            if (CBattleRoom.seats[i].nPlayerID != 0) showPlayerRow(CBattleRoom.seats[i], 0, k++, false);
    } else if (mode == 2 || mode == 4) {
        // Each half of the room numbers its rows from 0 again, so both columns begin at the top.
        for (int half : {0, 4}) {
            int k = 0;
            for (int i = half; i < half + 4; ++i)
                if (CBattleRoom.seats[i].nPlayerID != 0) showPlayerRow(CBattleRoom.seats[i], half, k++, true);
        }
    }
}

// One room row: column is the half of the room (0 or 4) in PVP, else 0.
void BattleResultLayer::showPlayerRow(const _RoomPlayerInfo& seat, int column, int k, bool pvp) {
    const float W = sizeScreen.width, H = sizeScreen.height;
    auto text = [this](const std::string& t, float x, float y, int tag = -1) {
        if (Label* l = addText(t, x, y, 18, 10, tag)) l->setColor(kRowColour);
    };
    if (!pvp) {
        // Rows lie 40 apart going down: k = 2 puts the row at H / 2 + 22. showAwardRow uses the
        // same spacing and top, which keeps the icons level with their player.
        const float y = H / 2 + 102 - 40.0f * float(k);
        addBadge(seat.nVipLevel, W / 2 - 263, y);
        text(seatName(seat), W / 2 - 168, y);
        text(Int2Str(seat.nPlayerLevel), W / 2 - 70, y, kLevelLabelTag);
        text(Int2Str(seat.nJustice), W / 2 + 240, y);
        return;
    }
    // Winners stand in the left column, losers in the right, each half from the top.
    const bool won = seat.nResult == 0;
    // The height depends on k alone, so the two halves stay apart only while the seats of one half
    // share a result and the halves differ.
    const float y = H / 2 + 83 - 40.0f * float(k);
    const float badgeX = won ? -284 : (column == 0 ? 27 : 30);
    // The x offsets of name, level, hero kills and honour, in that order.
    const float x[4] = {won ? -208.0f : 100.0f, won ? -136.0f : 174.0f, won ? -80.0f : 230.0f, won ? -31.0f : 280.0f};
    addBadge(seat.nVipLevel, W / 2 + badgeX, y);
    text(seatName(seat), W / 2 + x[0], y);
    text(Int2Str(seat.nPlayerLevel), W / 2 + x[1], y);
    text(Int2Str(seat.nHeroKill), W / 2 + x[2], y);
    text(Int2Str(seat.nHonor), W / 2 + x[3], y);
}

void BattleResultLayer::showAwards() {
    const int mode = GamePlayMode;
    if (mode != 0 && mode != 3 && mode != 6) return;
    GamePalyLayer* field = GetRunningGamePalyLayer();
    // No running battle layer counts as no award, the same as an award id of 0.
    const int awardId = field ? field->GetAwardID() : 0;
    if (awardId == 0) return;
    if (mode == 0) {
        showAwardRow(awardId, 0);
        return;
    }
    // The same award is drawn for each filled seat, walking the seats in the order
    // ShowBattleResult used, so row k belongs to the same player in both.
    int k = 0;
    for (int i = 0; i < 4; ++i)
        if (CBattleRoom.seats[i].nPlayerID != 0) showAwardRow(awardId, k++);
}

void BattleResultLayer::showAwardRow(int awardId, int k) {
    const _award_data_info* award = tables()->GetMapAwardDataInfo(awardId);
    if (!award) return;
    const float W = sizeScreen.width, H = sizeScreen.height;
    int i = 0;
    for (const RewardPair& pair : award->Pairs()) {
        // Unused pairs are skipped before the table is asked for the item.
        if (pair.nItemID <= 0 || pair.nCount == 0) continue;
        const _item_data_Info* item = tables()->GetMapItemDataInfo(pair.nItemID);
        if (!item) continue;
        const std::string path = GetGameIconSpritePath((item->strIconPicture + ".png").c_str());
        Sprite* icon = path.empty() ? nullptr : Sprite::create(path);
        if (!icon) continue;  // a skipped pair leaves no gap
        // Icons run to the right in steps of 60, where i counts only the icons really added.
        const float x = W / 2 + 60.0f * float(i), y = H / 2 - 40.0f * float(k);
        icon->setScale(0.65f);
        icon->setPosition({x, y + 102});
        addChild(icon, 10);
        addText(Int2Str(pair.nCount), x + 20, y + 95, 20, 15);
        ++i;
    }
}

// ------------------------------------------------------------------ count-up

void BattleResultLayer::update(float) {
    if (GamePlayMode == 1) return;
    // Counting runs on every second call: the first sets the toggle to 1 and returns, the next
    // sets it back to 0 and works. At 60 frames a second a bar gains 30 units a second.
    nFrameToggle ^= 1;
    if (nFrameToggle) return;
    if (bExpCounting) countExp();
    countUp(bHonorCounting, nHonorGain, nHonorShown, nHonorLimit, pHonorBar, pHonorLabel);
    countUp(bJusticeCounting, nJusticeGain, nJusticeShown, nJusticeLimit, pJusticeBar, pJusticeLabel);
}

void BattleResultLayer::countExp() {
    if (nExpLeft > 0) {
        --nExpLeft;
        ++nExpShown;
    }
    // The test runs even with no gain left, so a bar that starts full rolls over on the first
    // pass. With a need of 150, 149 shown and 3 left, one step reaches 150, restarts at 0 and
    // leaves 2 for the next level.
    if (nExpShown >= nExpNeed) {
        // A need of 0 is the top of the table: the bar restarts but no level is gained.
        if (nExpNeed > 0 && CPlayerData.nAttr[kLevelAttr] < nMaxLevelValue) {
            if (EffectSprite* e = EffectSprite::initEffectType(1, kLevelUpEffect, 0, true)) {
                e->setPosition({sizeScreen.width / 2, sizeScreen.height / 2});
                addChild(e, 20);
            }
        }
        nExpShown = 0;
        if (nLevelIndex < kLastLevelRow) {
            // Both rows are required because levelStart answers 0 for a missing one, which would
            // distort the difference; the old need is kept then, while the index still moves on.
            // At row 50 neither changes, and the bar refills over the same need.
            const bool both = tables()->GetMapGameLevelDataInfo(nLevelIndex) &&
                              tables()->GetMapGameLevelDataInfo(nLevelIndex + 1);
            if (both) nExpNeed = levelStart(nLevelIndex + 1) - levelStart(nLevelIndex);
            ++nLevelIndex;
        }
    }
    if (pExpBar) pExpBar->setPercentage(percentOf(nExpShown, nExpNeed));
    // Clearing the flag does not skip the label below, so the final value is still written.
    if (nExpLeft == 0) bExpCounting = false;
    if (pExpLabel) pExpLabel->setString(outOf(nExpShown, nExpNeed));
}

// Honour and justice share this step through references: the caller's own gain, shown value and
// flag are changed.
void BattleResultLayer::countUp(bool& counting, int& gain, int& shown, int limit, ProgressTimer* bar, Label* label) {
    if (!counting) return;
    if (gain > 0) {
        --gain;
        ++shown;
    }
    // The gain keeps running down while the value is held. With a limit of 100, 98 shown and a
    // gain of 5, the label reads 99 and then 100 four times before counting stops.
    if (limit > 0) shown = std::min(shown, limit);  // a limit of 0 holds nothing
    if (bar) bar->setPercentage(percentOf(shown, limit));
    if (gain == 0) counting = false;
    if (label) label->setString(outOf(shown, limit));
}

// ------------------------------------------------------------------ prompts

void BattleResultLayer::CheckUpdateNewOpened(int level) {
    const int old = nPlayerOldLevel;
    // True for levels above the old one up to and including the new: going from 4 to 6 opens 5 and
    // 6 but not 4. An unchanged level opens nothing.
    auto opens = [old, level](int v) { return old < v && v <= level; };
    // The table has no count here; the first null entry ends the walk. One opened hero is enough,
    // hence the break.
    for (int i = 0; const _heroInfo* hero = tables()->GetVecHeroInfo(i); ++i)
        if (opens(hero->nOpenLevel)) {
            SetClientPromptFlag(kPromptHeroes);
            break;
        }
    // Several goods can open at once, so the scan only notes the kinds and each prompt is raised
    // once afterwards. Product types other than 1, 2 and 4 raise none.
    bool shop = false, kind2 = false;
    for (int i = 0; const _shop_data_Info* goods = tables()->GetVecShopDataInfo(i); ++i) {
        if (!opens(goods->nNeedLevel)) continue;
        if (goods->nProductType == 1 || goods->nProductType == 4) shop = true;
        if (goods->nProductType == 2) kind2 = true;
    }
    if (shop) SetClientPromptFlag(kPromptShop);
    if (kind2) SetClientPromptFlag(kPromptKind2);
}

void BattleResultLayer::SetClientPromptFlag(int n) { SetIntBit(nClientPromptFlag, n, true); }

// ------------------------------------------------------------------ leaving

int BattleResultLayer::GetMyRoomSeatID() const { return ownSeat(0, 7); }

bool BattleResultLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertToNodeSpace(t->getLocation());
    for (auto& b : vecButtons) {
        // The buttons are direct children, so their boxes and the converted point share this
        // layer's coordinates.
        if (!b->getBoundingBox().containsPoint(p)) continue;
        if (b->nButtonID != kReturnButtonID) continue;
        // Scales from the button's own resting value, so repeated presses do not add up.
        b->runAction(ScaleTo::create(kPressSeconds, kPressScale * b->getScaleValue()));
        break;
    }
    return true;  // the battle below gets no touch while the result is up
}

void BattleResultLayer::TouchEnded(Touch* t) {
    // Leaving can replace the scene and drop the last outside reference to this layer while the
    // loop below still runs; this reference holds it until the method returns.
    RefPtr<BattleResultLayer> keep(this);
    const Vec2 p = convertToNodeSpace(t->getLocation());
    // Ids are gathered first and acted on afterwards, because leaving may run onExit, which
    // empties vecButtons in the middle of a walk over it.
    std::vector<int> hit;
    for (auto& b : vecButtons) {
        // All buttons return to their resting scale, wherever the finger was lifted. A release
        // inside a button counts as a click even if the press began outside it.
        b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
        b->setButtonStatus(false);
        if (b->getBoundingBox().containsPoint(p)) hit.push_back(b->nButtonID);
    }
    for (int id : hit) {
        if (bGuildTask) FinishGuideStep(kGuideFinishButton);
        if (id != kReturnButtonID) continue;
        const int mode = GamePlayMode;
        // Mode 2 goes back to the room, so no exit packet is sent and the seat is kept.
        if (mode == 2) {
            leaveTo(kRoomScreen);
        } else if (mode >= 3 && mode <= 6) {
            const int seat = GetMyRoomSeatID();
            // Sent before the scene changes. Without a seat there is nothing to give up, and the
            // player leaves all the same.
            if (seat >= 0) Singleton<MessageCommand>::instance()->ProcessExitRoomPacket(CBattleRoom.nRoomID, seat);
            leaveTo(kWorldMapScreen);
        } else if (mode == 0 || mode == 1) {
            leaveTo(kWorldMapScreen);
        }
    }
}

void BattleResultLayer::AutoReturn(Node*) {
    if (GamePlayMode == 2) leaveTo(kRoomScreen);
}

void BattleResultLayer::leaveTo(int screen) {
    // The loading screen belongs to the start flow, which installs how it is made.
    if (auto& loading = GetStartupHooks().loadingScene)
        if (Scene* next = loading(screen)) Director::getInstance()->replaceScene(next);
}
