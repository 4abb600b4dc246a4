#include "battle/BossBloodSprite.h"

BossBloodSprite* BossBloodSprite::create() { return eng::makeRef<BossBloodSprite>(); }
