#pragma once
// What the start flow fills in at start-up for the floors below it: the first scene, the loading
// screen the battle and the lifecycle go through, and the scenes the loading screen can build.
void InstallStartFlow();
