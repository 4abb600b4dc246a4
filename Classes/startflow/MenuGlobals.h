#pragma once
// Program-wide state the main menu reads and the answers write: the system notice,
// the chat history, the tutorial's end flag and the origin marks of a shop or recharge opening.
#include <deque>
#include <string>

#include "foundation/GlobalData.h"  // nClientPromptFlag, the plates' prompt bits
#include "ui/ChatBoardLayer.h"

extern int nCreateMapID;        // the player-made map chosen, 0 none
extern int nGuideTaskFinished;  // 1 once the tutorial has ended
extern std::string strSystemNotice;
#include "net/NetGlobals.h"  // message_list, the chat history the answers fill
extern int nLastClickItemFormFlag;      // 1 while the shop opens from the side button
extern int nLastClickChongzhiFromFlag;  // where the recharge popup was opened from
