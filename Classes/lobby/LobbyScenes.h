#pragma once
// Start-up wiring of the lobby: the loading screen learns to build the room screen, the room list,
// the world map and the map editor; the room its player card, map picker and copy list, and the
// main menu the war popups.
void RegisterLobbyScenes();
