#pragma once
// Start-up wiring of the lobby: the loading screen learns to build the room screen, the world map
// and the map editor; the room and the main menu learn to open the copy list and the war popups.
void RegisterLobbyScenes();
