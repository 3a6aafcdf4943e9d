// Spiral and solar signs. (Being written.)
#include "generator_util.h"

void DrawArc(double, double, double) {}
void ArchimedesSpiral(int) {}
void SolarSign1(int) {}
void SolarSign2(int) {}
void SolarSign3(int) {}
