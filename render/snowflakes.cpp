// Snowflakes and triangle fractals. (Being written.)
#include "generator_util.h"

void Snowflake(int) {}
void Snowflake2(int) {}
void SierpinskiNapkin(int) {}
void StarOfDavid(int) {}
