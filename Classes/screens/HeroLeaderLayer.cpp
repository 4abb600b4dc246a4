/*
 * Shows one of two ranking boards in a list and claims the reward of the chosen one. BoardOf
 * gathers what differs between the boards, and the tabs, the header, the list and the claim all
 * read from it. The rows come from a global text that ParseBoardText splits, and their labels are
 * drawn later by DressBoardRow. m_nCurrentBoard is the chosen tab and m_nShownBoard the board the
 * list was built for; a tap rebuilds the list only when the two differ.
 */
#include "screens/HeroLeaderLayer.h"

#include "engine/GameLog.h"
#include "foundation/GlobalData.h"
#include "foundation/Utility.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "screens/LeaderBoardText.h"
#include "ui/CellListCtronller.h"
#include "ui/ShownRow.h"
#include "ui/WidgetSupport.h"

namespace {
struct Board {
    int id;
    const char* normal;
    const char* pressed;
    const char* header;
    // claimBit is the bit of the player's kClaimAttr attribute that marks the reward as taken,
    // while claimType is what the request carries.
    int claimBit;
    int claimType;
    // A reference to the global string, so the static boards below read its present text at each
    // rebuild.
    const std::string& text;
};
const Board& BoardOf(int id) {
    static const Board kRecord{HeroLeaderLayer::kRecordBoard,
                               "comm/warriors_list/warriors_list_warrior1.png",
                               "comm/warriors_list/warriors_list_warrior2.png",
                               "comm/warriors_list/warriors_list_record.png",
                               1,
                               1,
                               strZhanjiBoard};
    static const Board kExperience{HeroLeaderLayer::kExperienceBoard,
                                   "comm/warriors_list/warriors_list_experience1.png",
                                   "comm/warriors_list/warriors_list_experience2.png",
                                   "comm/warriors_list/warriors_list_fraction.png",
                                   0,
                                   0,
                                   strLilianBoard};
    // Any id but the experience board's gives the record board, so a caller that may hold another
    // id must ask IsBoard first.
    return id == HeroLeaderLayer::kExperienceBoard ? kExperience : kRecord;
}
constexpr const char* kCellPicture = "comm/warriors_list/warriors_cell.png";

// The rank and fields 1, 3 and 4 across the cell, in the rank's colour.
void DressBoardRow(eng::Sprite& cell, const BoardRow& row) {
    const float half = HeroLeaderLayer::kCellWidth / 2;
    const float y = cell.getContentSize().height / 2;
    const eng::Color3B c = RankColour(row.nRank);
    struct Column {
        const std::string& text;
        float x;
    };
    // Column only refers to its text, so the rank's string needs a name that lasts through the
    // loop.
    const std::string rank = Int2Str(row.nRank);
    for (const Column& col : {Column{rank, half - 258}, Column{row.strField1, half - 100},
                              Column{row.strField3, half + 75}, Column{row.strField4, half + 260}}) {
        eng::Label* l = eng::Label::createWithSystemFont(col.text, "", 22);
        if (!l) continue;
        l->setColor(c);
        l->setPosition(col.x, y);
        cell.addChild(l, 1);
    }
}

bool IsBoard(int id) { return id == HeroLeaderLayer::kRecordBoard || id == HeroLeaderLayer::kExperienceBoard; }
}  // namespace

HeroLeaderLayer* HeroLeaderLayer::create() { return eng::makeRef<HeroLeaderLayer>(); }

bool HeroLeaderLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/warriors_list/warriors_list.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kCloseId, {342, 220}, 10);
    AddButton("comm/warriors_list/warriors_list_receive.png", kClaimId, {0, -212}, 10);
    for (int id : {kRecordBoard, kExperienceBoard}) {
        const Board& b = BoardOf(id);
        if (ButtonSprite* tab = AddPictureButton(b.normal, b.pressed, id, {id == kRecordBoard ? -127.0f : 127.0f, 181}, 10))
            tab->setButtonStatus(id == kRecordBoard);
    }
    if ((m_pList = CellListCtronller::create(eng::Size(648, 287)))) {
        m_pList->ShowTableViewList(0, 1, kCellWidth, kCellHeight, 1);
        m_pList->SetPrentLayerTag(kTag);
        m_pList->setAnchorPoint({0, 0});
        m_pList->setPosition(Centre({-324, -184.5f}));
        m_pList->pParentLayer = this;
        addChild(m_pList, 5);
    }
    // The list is filled right after the request from the text already in the globals, without
    // waiting for the answer.
    Singleton<MessageCommand>::instance()->ProcessPlayerGetBillBoardPacket();
    ShowBoardList();
    scheduleUpdate();
    return true;
}

void HeroLeaderLayer::ShowBoardList() {
    // Goes back to the record board whatever tab was chosen. Both ids are set, so the next tap is
    // compared with what the list really holds.
    m_nCurrentBoard = m_nShownBoard = kRecordBoard;
    for (ButtonSprite* b : m_buttons)
        if (IsBoard(b->nButtonID)) b->setButtonStatus(b->nButtonID == kRecordBoard);
    ShowLeaderBoardList(kRecordBoard);
}

void HeroLeaderLayer::ShowLeaderBoardList(int board) {
    if (!m_pList) return;
    // Emptied before anything can fail, so an unknown board or a missing cell picture leaves an
    // empty list and not the rows of the board before.
    m_pList->ClearDataList();
    static const std::string kNone;
    const std::string& text = IsBoard(board) ? BoardOf(board).text : kNone;
    if (IsBoard(board)) {
        // The header sprite is made on first use and later only changes its picture. If it can't
        // be made, the pointer stays null and the next call tries again.
        if (!m_pHeader) {
            if ((m_pHeader = eng::Sprite::create(BoardOf(board).header))) {
                m_pHeader->setPosition(Centre({260, 123}));
                addChild(m_pHeader, 1);
            }
        } else {
            m_pHeader->setTexture(std::string(BoardOf(board).header));
        }
    }
    // The cell picture is looked up once per rebuild; each row's labels are made when the list
    // first shows it (of a board of 1,000 rows the list shows seven).
    eng::Texture2D* picture = eng::TextureCache::getInstance()->addImage(kCellPicture);
    std::vector<BoardRow> parsed = picture ? ParseBoardText(text) : std::vector<BoardRow>();
    std::vector<_CellInfo*> records;
    records.reserve(parsed.size());
    for (BoardRow& row : parsed) {
        // The rank is copied out before the row moves into the closure. The closure must own the
        // row's strings, because it may run long after parsed is gone.
        const int rank = row.nRank;
        ui::ShownRow* cell =
            ui::ShownRow::create(picture, [row = std::move(row)](eng::Sprite& r) { DressBoardRow(r, row); });
        // A failed cell ends the build, but the rows made before it are still put into the list.
        if (!cell) break;
        auto* record = new _CellInfo();
        record->nItemID = rank;
        cell->setTag(rank);
        // The record's own reference keeps the cell alive until the list shows it.
        cell->retain();
        record->pNode = cell;
        records.push_back(record);
    }
    m_pList->InsertStringMessages(records);
    eng::gamelog::write("screen", "HeroLeaderLayer board " + Int2Str(board) + " rows " + Int2Str(m_pList->GetCount()));
}

bool HeroLeaderLayer::TouchBegan(eng::Touch* t) { return PressTouched(t, {kCloseId, kClaimId, kRecordBoard, kExperienceBoard}); }

void HeroLeaderLayer::TouchEnded(eng::Touch* t) {
    const int hit = ReleaseTouched(t);
    if (hit == kCloseId) {
        CloseThroughMenuHost();
        // Closing may free the popup, so no member is used after it.
        return;
    }
    if (hit == kClaimId) Claim();
    if (IsBoard(hit)) m_nCurrentBoard = hit;
    // Runs even when the release hit no tab, so that the chosen tab is lit again. After a tap on
    // the claim button, or on the tab already shown, the ids are equal and the list keeps its
    // rows.
    for (ButtonSprite* b : m_buttons) {
        if (b->nButtonID != m_nCurrentBoard) continue;
        b->setButtonStatus(true);
        if (b->nButtonID != m_nShownBoard) {
            m_nShownBoard = b->nButtonID;
            ShowLeaderBoardList(m_nShownBoard);
        }
        break;
    }
}

void HeroLeaderLayer::Claim() {
    if (!IsBoard(m_nCurrentBoard)) return;
    const Board& b = BoardOf(m_nCurrentBoard);
    // A reward already taken gets a message and no request. The record board tests bit 1 and the
    // experience board bit 0, so an attribute of 2 means the record reward is taken and the
    // experience reward is still open.
    if (CPlayerData.nAttr[kClaimAttr] & (1 << b.claimBit)) {
        ShowLanguageMessage("HasAlreadyReceived");
        return;
    }
    Singleton<MessageCommand>::instance()->ProcessPlayerGetBillBoardGiftPacket(b.claimType);
}
