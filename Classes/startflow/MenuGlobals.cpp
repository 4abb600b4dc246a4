/*
 * Gives the menu's shared globals their storage, zero or empty.
 */
#include "startflow/MenuGlobals.h"

int nCreateMapID = 0;
int nGuideTaskFinished = 0;
std::string strSystemNotice;
int nLastClickItemFormFlag = 0;
int nLastClickChongzhiFromFlag = 0;
