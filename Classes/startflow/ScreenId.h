#pragma once
// One numbering of screens: scene number, node tag of the screen layer, loading target.
enum ScreenId {
    kScreenBattle = 1,
    kScreenMainMenu = 5,
    kScreenNetworkSelect = 7,
    kScreenUpdate = 8,
    kScreenRoom = 9,
    kScreenLogin = 11,
    kScreenRoleCreate = 14,
    kScreenArena = 19,
    kScreenMapEditor = 21,
    kScreenPveWorld = 35,
    kScreenStory = 45,
};
