#pragma once
// The tutorial's waiting flag and the step advance that the toolkit's own controls perform.

// True while the current tutorial step is shown and waits for its target control.
extern bool bGuildTask;

// Control kinds that can end a waiting step.
enum GuideFinishKind { kGuideFinishButton = 0, kGuideFinishListRow = 1, kGuideFinishMenuItem = 2 };

// Ends the waiting step when its record asks for this kind of control: the previous step becomes
// the current one, the current the next, and the wait is over. True when the step ended.
bool FinishGuideStep(int finishKind);
