#pragma once
// Start-up wiring of the lobby: the loading screen learns to build the room screen.
void RegisterLobbyScenes();
