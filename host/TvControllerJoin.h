#pragma once
// --tv-controller: the TV controller layer over the running battle, as the help scene puts it over
// its own, so a game controller and the phone remote can drive a battle on the desktop.
namespace host {

// Adds the controller layer (tag 71, z 3) to the running scene when it holds a battle and no
// controller yet; nothing otherwise.
void JoinTvController();

}  // namespace host
