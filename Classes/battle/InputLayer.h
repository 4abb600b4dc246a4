/*
 * Joins touch input, battle panels and result display in one layer, which callers can also hold as
 * a HudButtonsView or a LocalHeroHud. Stick, buttons and panels share their state through the
 * fields at the end of the class, much of it public. The chat panel is built by the first
 * ShowChatDialogBox, then moved in and out of view until RemoveChatDialogBox drops it. The result
 * starts with ShowGameResult, which sets a latch, waits on a carrier sprite and lets
 * ShowGameResultEnd build the shade and panel. Without a carrier it builds both at once.
 */
#pragma once
// The battle HUD and input handler (the running scene's child with tag 2): the stick, the attack,
// skill and item buttons with their cooldown shades, the blood panels, the radar and the leave
// button. Touches become control events, applied at once in the single-device modes (0, 1) and
// sent to the room in room modes (2 to 6).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/widgets/ProgressTimer.h"
#include "battle/units/LocalHeroHud.h"
#include "net/ScreenHosts.h"
#include "ui/BaseLayer.h"

// Pointers and RefPtr fields need just these names here. A source file that calls into one of the
// classes must include that class's own header.
class BattleResultLayer;
class BattleStatusSprite;
class BossBloodSprite;
class ButtonSprite;
class CellListCtronller;
class DialogLayer;
class HeroAttrSprite;
class HudField;
class IronquilBlood;
class JoyStickCtrl;
class PlayButtonSprite;
class RadarSprite;
namespace eng {
class Touch;
}

// With three bases, a pointer to an interface may differ in address from the layer pointer.
// Convert with normal or static casts, never through void*.
class InputLayer : public BaseLayer, public HudButtonsView, public LocalHeroHud {
public:
    // The chat list is given this number too, through SetPrentLayerTag, so it is more than a label
    // for the scene's child.
    static constexpr int kSceneTag = 2;
    static constexpr int kTurnActionTag = 9988;
    static constexpr float kTurnDelay = 0.02f;
    static constexpr float kCountdownSeconds = 4.0f;

    static InputLayer* create();
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    // --- building ---
    void InputLayerInit();
    void addJoystick();
    void AddAllbutton();
    void AddRadar();
    void AddHeroBloodData();
    void AddHeroBloodSingle();
    void AddHeroBlood();

    // --- touches ---
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch* t);
    void TouchEnded(eng::Touch* t);

    // --- control events ---
    void SetButtonPushEvent(int type, int value, std::vector<int>* extra);
    static int GetPlayerPostion(int type, int seat, int x, int y);
    void FireEvent(int code, float vx, float vy);
    bool CheckHeroStopEvent();
    bool CheckHeroUseItemClash(int type, int value);
    void doButtonEvent(eng::Node* hero);
    // Puts back just the last direction, to the 1 it starts with. nPendingDirection, bJoyMoving
    // and bJoyMoved keep their values.
    void ClearJoyinputAction() { nLastJoyDirection = 1; }
    void ClearHeroEvent();
    void SetHeroEventRotation(int type);
    int GetMyRoomSeatID() const;
    void SetButtonCdStatus();

    // --- buttons ---
    void ShowButtonStatus() override;
    void SetItemButtonIcon(int slot, int itemId, int count);
    void SetWeaponButtonCrossBomb();
    void SetWeaponButtonFlyBomb();
    void ClearWeaponButtonFlyBomb() override;
    static std::string GetButtonSpritePath(const std::string& name);

    // --- panels and countdown ---
    void StartPlayGame();
    void StartPlayGameEnd(eng::Node* node);
    void SetHeroBloodValue(uint64_t playerId, float percent);
    void ShowRadar(bool show = true);
    void ClearRadarData();
    void SetMyHeroPostion(const eng::Vec2& p);
    void AddHeroPostion(int view, const eng::Vec2& p, int side);
    void ShowMonsterInfo(int a, int b);
    void AddBossBlood(BossBloodSprite* bar);
    // --- win and lose banner, quick chat, result hand-over ---
    static constexpr int kResultTag = 58;
    // Seconds between ShowGameResult and ShowGameResultEnd. The wait is skipped when the carrier
    // sprite can't be made.
    static constexpr float kResultDelay = 1.5f;
    // Kind 1 shows the win banners and kind 2 the lose banner; other kinds show nothing.
    void ShowBattlefieldReport(int kind);
    void ShowChatDialogBox();
    // The row tag is taken as a talk id and sent as it is. The return value is 0 whether or not a
    // message went out.
    int InterfaceFunc(int rowTag) override;
    void SendChatMessage(int talkId);
    // Keeps the panel and its rows alive outside the screen, whereas RemoveChatDialogBox takes
    // them out of the tree and forgets them.
    void HideChatDialogBox();
    void RemoveChatDialogBox();
    void ShowGameResult();
    void ShowGameResultEnd(eng::Node* carrier);
    // Leaves bResultHandedOver set, so a later ShowGameResult in the same layer returns without
    // building a second panel.
    void RemoveGameResult();
    void SetHeroAttckValue(int kind, int v) override;
    void SetHeroAttckValueNoEffect(int kind, int v) override;
    void SetHeroSpeedValue(int kind, int v) override;
    void SetHeroSpeedValueNoEffect(int kind, int v) override;
    // Names the battlefield calls.
    void ClearRadar() { ClearRadarData(); }
    void SetMyRadarPostion(const eng::Vec2& p) { SetMyHeroPostion(p); }
    void ShowMonsterCount(int a, int b) { ShowMonsterInfo(a, b); }

    // --- read by tests and the field ---
    JoyStickCtrl* GetJoyStick() const { return pJoyStick.get(); }
    PlayButtonSprite* GetAttackButton() const { return pAttackButton.get(); }
    PlayButtonSprite* GetSkillButton() const { return pSkillButton.get(); }
    PlayButtonSprite* GetItemButton(int k) const;
    ButtonSprite* GetChatButton() const { return pChatButton.get(); }
    ButtonSprite* GetStopButton() const { return pStopButton.get(); }
    RadarSprite* GetRadar() const { return pRadar; }
    BattleStatusSprite* GetBattleStatus() const { return pBattleStatus; }
    eng::Sprite* GetStopShade() const { return pStopShade; }
    // Returns the live vector, not a copy: adding or erasing bars while a caller loops over it
    // invalidates the caller's iterators.
    const std::vector<IronquilBlood*>& GetHeroBlood() const { return vecHeroBlood; }
    bool IsGameStarted() const { return bGameStarted; }
    int GetLastJoyDirection() const { return nLastJoyDirection; }
    int GetPendingDirection() const { return nPendingDirection; }
    bool IsJoyMoving() const { return bJoyMoving; }
    DialogLayer* GetChatDialog() const { return pChatDialog; }
    CellListCtronller* GetChatList() const { return pChatList; }
    BattleResultLayer* GetResultLayer() const { return pResultLayer; }
    eng::Sprite* GetResultShade() const { return pResultShade; }

    int nPendingDirection = -1;
    // Each entry holds a reference, so a button taken off the layer stays alive until its entry is
    // erased too.
    std::vector<eng::RefPtr<PlayButtonSprite>> vecButtons;
    eng::ProgressTimer* pWeaponCdTimer = nullptr;
    eng::ProgressTimer* pSkillCdTimer = nullptr;
    eng::ProgressTimer* pSkillExtCdTimer = nullptr;
    eng::Size sizeWin;
    eng::Size sizeScreen;
    eng::Vec2 ptVisibleOrigin;
    bool bJoyMoving = false;
    int nLastJoyDirection = 1;
    // Plain pointers hold no reference. An entry is good only while something else, such as a
    // parent node, keeps the bar alive.
    std::vector<IronquilBlood*> vecHeroBlood;
    RadarSprite* pRadar = nullptr;
    bool bJoyMoved = false;
    bool bBlueSeats = true;
    bool bGameExit = false;
    // Becomes true at the end of both result paths, even if the panel itself could not be created,
    // so test pResultLayer before using the panel.
    bool bShowResult = false;
    int nHeroEventRotation = 1;
    BattleStatusSprite* pBattleStatus = nullptr;
    bool bGameStarted = false;
    eng::Vec2 ptTVVelocity;
    eng::Sprite* pStopShade = nullptr;
    // Non-null means the panel exists, on screen or moved out of it; it does not tell whether the
    // player can see it.
    DialogLayer* pChatDialog = nullptr;
    // A child of pChatDialog, so it must be cleared together with it. It can be null while the
    // dialog exists, if the list could not be created.
    CellListCtronller* pChatList = nullptr;
    HeroAttrSprite* pHeroAttr = nullptr;  // nothing creates the badge: its forwards do nothing
    BattleResultLayer* pResultLayer = nullptr;
    // Whichever result path runs first picks the picture; a shade that already exists is kept as
    // it is.
    eng::Sprite* pResultShade = nullptr;
    bool bResultHandedOver = false;  // the result was asked for: one panel per battle

private:
    // Differs from the public TouchBegan just in the case of its first letter and in taking a
    // point, so mind the spelling when calling either.
    bool touchBegan(const eng::Vec2& p);
    void sendStickDirection(HudField& field, const eng::Vec2& v, int colorFlag);
    void sendDirection(int screenDirection, int colorFlag);
    void useLocally(HudField& field, int type, int value, uint64_t playerId, const eng::Vec2& position);
    void useInRoom(HudField& field, int type, int value, std::vector<int>* extra, const eng::Vec2& position);
    void sendControlEvent(HudField& field, int type, int value, std::vector<int>* extra, const eng::Vec2& position);
    void raiseButton(int id, std::vector<int>& list);
    void leaveBattle();
    PlayButtonSprite* makeItemButton(int id, int slotWord, const eng::Vec2& at);
    void placeButton(PlayButtonSprite* b, const eng::Vec2& at, float scale);

    eng::RefPtr<ButtonSprite> pStopButton;
    eng::RefPtr<JoyStickCtrl> pJoyStick;
    eng::RefPtr<ButtonSprite> pChatButton;
    eng::RefPtr<PlayButtonSprite> pAttackButton;
    eng::RefPtr<PlayButtonSprite> pItemButton1, pItemButton2, pItemButton3;
    eng::RefPtr<PlayButtonSprite> pSkillButton;
};

// The HUD of the running scene, or null.
InputLayer* GetRunningInputLayer();
