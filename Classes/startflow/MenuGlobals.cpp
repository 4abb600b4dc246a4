#include "startflow/MenuGlobals.h"

int nCreateMapID = 0;
int nGuideTaskFinished = 0;
std::string strSystemNotice;
std::deque<_message_data_info> message_list;
int nLastClickItemFormFlag = 0;
int nLastClickChongzhiFromFlag = 0;
