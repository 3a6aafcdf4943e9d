// Dragon curves. (Being written.)
#include "generator_util.h"

void HeighwayDragon(int, int) {}
void DragonOut(int) {}
void DragonIn(int) {}
