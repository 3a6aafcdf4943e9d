// Koch-type curves, Cantor dust and the Kremlin battlement. (Being written.)
#include "generator_util.h"

void Koch2(int) {}
void Koch3(int) {}
void Koch4(int) {}
void CantorDust(int) {}
void Kremlin(int) {}
