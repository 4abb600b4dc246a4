#pragma once
// Start-up wiring of the town's and the rooms' popups: each screen of this folder registers the
// popup ids that open it with the main menu's host and the room screen.
void RegisterScreenPopups();
