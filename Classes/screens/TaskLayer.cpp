/*
 * Shows the main task and the daily tasks in a list, with the text and the rewards of the chosen
 * one beside it and a button that starts it. A touched row arrives through InterfaceFunc in
 * ShowProductInfo, which stores its id in m_nSelected and refreshes the texts and mostly the
 * reward icons. Go later reads m_nSelected to choose between a battle and a town popup. Reward
 * icons and labels carry an extra reference held by this layer, so they have to leave through
 * ClearReward.
 */
#include "screens/TaskLayer.h"

#include "battle/BattleGlobals.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"
#include "screens/RewardIcons.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/CellListCtronller.h"
#include "ui/WidgetSupport.h"

namespace {
TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

// The current main task, after an unset one became the table's first.
_task_data_info* CurrentTask() { return Tables()->GetMapTaskDataInfo(CPlayerData.nAttr[TaskLayer::kTaskAttr]); }
}  // namespace

TaskLayer* TaskLayer::create() { return eng::makeRef<TaskLayer>(); }

// The layer's own references would otherwise keep the reward nodes alive after it is gone.
TaskLayer::~TaskLayer() { ClearReward(); }

bool TaskLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/task/task.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kCloseId, {342, 220}, 10);
    AddButton("comm/task/task_go.png", kGoId, {248, -196}, 10);
    float rowHeight = 0;
    if (eng::Sprite* probe = eng::Sprite::create("comm/task/task_main1.png")) rowHeight = probe->getContentSize().height;
    if ((m_pList = CellListCtronller::create(eng::Size(194, 415)))) {
        m_pList->ShowTableViewList(0, 1, 182, rowHeight + 2, 1);
        // The tag and the parent pointer below tie the list to this layer, whose InterfaceFunc
        // takes the touched row's id.
        m_pList->SetPrentLayerTag(kTag);
        m_pList->setAnchorPoint({0, 0});
        m_pList->setPosition(Centre({-319, -223}));
        m_pList->pParentLayer = this;
        addChild(m_pList, 5);
    }
    m_pTitle = AddInkLabel("", 25, {0, 0.5f}, Centre({-70, 150}), 5);
    m_pDesc = AddInkLabel("", 22, {0, 1}, Centre({-70, 115}), 5, eng::Size(362, 148));
    // A player without a main task yet starts on the table's first.
    if (CPlayerData.nAttr[kTaskAttr] == 0)
        if (_task_data_info* first = Tables()->GetVecTaskDataInfo(0)) CPlayerData.nAttr[kTaskAttr] = first->nID;
    ShowTaskList();
    ShowProductInfo(kMainTaskRow);
    scheduleUpdate();
    return true;
}

void TaskLayer::AddRow(int id, const char* picture, const char* pressed, const std::string& name) {
    if (!m_pList) return;
    eng::Sprite* row = eng::Sprite::create(picture);
    if (!row) return;
    const eng::Size rs = row->getContentSize();
    if (ButtonSprite* b = ButtonSprite::InitButtonFile(picture, pressed, pressed)) {
        // Positions inside a row count from the row's own corner, so half its size is its centre.
        b->setPosition(rs.width / 2, rs.height / 2);
        row->addChild(b, 3, kRowButtonTag);
    }
    if (!name.empty())
        if (eng::Label* l = eng::Label::createWithSystemFont(name, "", 25)) {
            l->setTextColor(kInk);
            l->setPosition(rs.width / 2, rs.height / 2);
            row->addChild(l, 5);
        }
    auto* cell = new _CellInfo();
    cell->nItemID = id;
    // The node tag and the cell's nItemID carry the same id, so both lead to the same task.
    row->setTag(id);
    // The row has no parent node yet and the cell keeps only a pointer, so this reference holds it
    // until the list shows it.
    row->retain();
    cell->pNode = row;
    m_pList->InsertStringMessage(cell);
}

void TaskLayer::ShowTaskList() {
    if (!m_pList) return;
    m_pList->ClearDataList();
    // The main row needs both the task and its PVE record. If either is missing, the list starts
    // with the daily heading.
    if (_task_data_info* task = CurrentTask())
        if (Tables()->GetMapPVEDataInfo(task->nPveID))
            AddRow(kMainTaskRow, "comm/task/task_main1.png", "comm/task/task_main2.png", "");
    AddRow(kDailyHeadingRow, "comm/task/task_day1.png", "comm/task/task_day2.png", "");
}

void TaskLayer::ShowAllTaskList() {
    // Starting from the short list empties the old rows first, so touching the heading again does
    // not double the daily tasks.
    ShowTaskList();
    // The table is read by position, and the first null ends the loop.
    for (int i = 0; _daytask_data_info* d = Tables()->GetVecDayTaskDataInfo(i); ++i)
        AddRow(d->nID, "comm/task/task_list_1.png", "comm/task/task_list_2.png", d->strName);
}

void TaskLayer::ShowProductInfo(int id) {
    // Stored before any lookup, so Go follows the touched row even if its record is missing and
    // the old text stays.
    m_nSelected = id;
    auto show = [this](const std::string& title, const std::string& desc) {
        if (m_pTitle) m_pTitle->setString(title);
        if (m_pDesc) m_pDesc->setString(desc);
    };
    // The two fixed row ids are tested before the daily table, so a daily task with one of these
    // ids could not be shown.
    if (id == kMainTaskRow) {
        _task_data_info* task = CurrentTask();
        _pve_data_Info* copy = task ? Tables()->GetMapPVEDataInfo(task->nPveID) : nullptr;
        if (!copy) return;
        show(copy->strName, copy->strDesc);
        ShowAwardInfo(copy->nRewardID);
    } else if (id == kDailyHeadingRow) {
        show("", "");
        ShowAllTaskList();
    } else if (_daytask_data_info* d = Tables()->GetMapDayTaskDataInfo(id)) {
        show(d->strName, d->strDesc);
        ShowAwardInfo(d->nAwardID);
    }
}

void TaskLayer::ClearReward() {
    for (eng::Node* n : m_rewardIcons) {
        // Each node has two references: leaving the parent drops one, and release drops the one
        // taken in ShowAwardInfo.
        n->removeFromParentAndCleanup(true);
        n->release();
    }
    for (eng::Label* l : m_rewardLabels) {
        l->removeFromParentAndCleanup(true);
        l->release();
    }
    // Emptying both lists keeps a later call, such as the destructor's, from releasing the same
    // nodes twice.
    m_rewardIcons.clear();
    m_rewardLabels.clear();
}

void TaskLayer::ShowAwardInfo(int rewardId) {
    // The old rewards go before the lookup, so an unknown reward id leaves the place empty.
    ClearReward();
    const _award_data_info* award = Tables()->GetMapAwardDataInfo(rewardId);
    if (!award) return;
    int n = 0;
    for (const RewardIcon& r : KnownRewardIcons(*award)) {
        // The icons stand 65 apart, starting 54 left of the centre: in a window 1000 wide they are
        // at 446, 511, 576.
        const float x = m_winSize.width / 2 - 54 + 65.0f * float(n);
        IconSprite* icon = MakeRewardIcon(r, r.kind == RewardEntry::Skill ? 1.0f : 0.75f);
        // The counter moves only after an icon was made, so a failed one leaves no gap.
        if (!icon) continue;
        icon->setPosition(x, m_winSize.height / 2 - 115);
        addChild(icon, 10);
        icon->retain();
        m_rewardIcons.push_back(icon);
        if (eng::Label* l = AddInkLabel(r.strCount, 17, {0.5f, 0.5f}, {x, m_winSize.height / 2 - 153}, 5)) {
            l->retain();
            m_rewardLabels.push_back(l);
        }
        ++n;
    }
}

int TaskLayer::InterfaceFunc(int rowId) {
    ShowProductInfo(rowId);
    return 0;
}

bool TaskLayer::TouchBegan(eng::Touch* t) { return PressTouched(t, {kCloseId, kGoId}); }

void TaskLayer::TouchEnded(eng::Touch* t) {
    const int hit = ReleaseTouched(t);
    if (hit == kCloseId) {
        CloseThroughMenuHost();
    } else if (hit == kGoId) {
        Go();
    }
}

void TaskLayer::Go() {
    // Out of strength (an hp record 1 stands for it): the player is told, nothing else happens.
    if (Tables()->GetMapHpDataInfo(1)) {
        ShowLanguageMessage("PhysicalEnough");
        return;
    }
    auto battle = [] {
        // If no transition scene can be made, the current one stays.
        if (eng::Scene* next = TransitionLoadingLayer::scene(1)) eng::Director::getInstance()->replaceScene(next);
    };
    if (m_nSelected == kMainTaskRow) {
        _task_data_info* task = CurrentTask();
        if (!task) return;
        GamePlayMode = 0;
        nGamePlayPVEID = task->nPveID;
        // The map changes only when the PVE record exists. These globals are set before battle()
        // replaces the scene.
        if (_pve_data_Info* copy = Tables()->GetMapPVEDataInfo(task->nPveID)) nPlayMapID = copy->MapID();
        battle();
        return;
    }
    // Daily task 1 starts a battle in mode 1 and sets neither the PVE id nor the map.
    if (m_nSelected == 1) {
        GamePlayMode = 1;
        battle();
        return;
    }
    // Maps the remaining daily tasks to popup tags of the town; tasks 5 and 6 share one popup. The
    // daily heading and ids not listed do nothing.
    static const std::map<int, int> kPopupOfTask = {{2, 63}, {3, 19}, {4, 60}, {5, 26}, {6, 26}};
    auto it = kPopupOfTask.find(m_nSelected);
    if (it == kPopupOfTask.end()) return;
    // The popup opens only where a menu host is found.
    if (MainMenuExtLayer* host = MenuHost()) host->ShowDialogLayer(it->second);
}
