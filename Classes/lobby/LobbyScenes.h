#pragma once
// Start-up wiring of the lobby: the loading screen learns to build the room screen and the room
// list, and the room screen its player card and map picker.
void RegisterLobbyScenes();
