#pragma once
// Start-up wiring of the start flow: the loading screen learns to build the start flow's own
// screens (network selection, resource update, story), and the floors below reach the loading
// screen through the start-up hook.
void RegisterStartFlowScenes();
