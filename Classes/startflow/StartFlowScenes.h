#pragma once
// Start-up wiring of the start flow: the loading screen learns to build the start flow's own
// screens (network selection, resource update, story, main menu), the floors below reach the
// loading screen through the start-up hook, the pump drives the tutorial and the battle gets its
// tutorial overlay.
void RegisterStartFlowScenes();
