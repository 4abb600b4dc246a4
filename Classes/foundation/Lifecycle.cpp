/*
 * Turns a screen size into the global scale and logical width, and takes a player out of a room
 * through startup hooks that are skipped when unset.
 */
#include "engine/Director.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"

StartupHooks& GetStartupHooks() {
    static StartupHooks hooks;
    return hooks;
}

void ApplyScreenScale(float w, float h) {
    if (h == 768.0f) isIpad = true;
    nScalePercent = nScaleUIPercent = 1.0f;
    fScreenWidth = w;
    if (h != 640.0f) {
        nScaleUIPercent = h / 640.0f;
        // The width is restated for a layout 640 high: 1024 by 768 gives a scale of 1.2 and a
        // width of about 853.3.
        fScreenWidth = static_cast<float>(static_cast<double>(w) * 640.0 / h);
    }
    if (isiPadDev) {
        isIpad = true;
        nScaleUIPercent = 1.0f;
        fScreenWidth = w;
    }
    nScalePercent = nScaleUIPercent;
}

bool LeaveRoomForBackground() {
    bool roomScreen = nPlayerInPlayerTag == 1 || nPlayerInPlayerTag == 9;
    if (!roomScreen || GamePlayMode < 2 || GamePlayMode > 6) return false;
    nExitGamePlayer = 9;
    StartupHooks& hooks = GetStartupHooks();
    for (int seat = 0; seat < 8; ++seat) {
        // The first matching seat ends the search, so exitRoom runs at most once per call.
        if (CBattleRoom.seats[seat].nPlayerID == CPlayerData.nPlayerID) {
            if (hooks.exitRoom) hooks.exitRoom(static_cast<int>(CBattleRoom.nRoomID), seat);
            break;
        }
    }
    // Whether or not a seat was found, the player goes back towards the room list.
    if (hooks.loadingScene) {
        if (eng::Scene* scene = hooks.loadingScene(19)) eng::Director::getInstance()->replaceScene(scene);
    }
    return true;
}
