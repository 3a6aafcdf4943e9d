// Trees. (Being written.)
#include "generator_util.h"

void Tree(int) {}
void HFractal(int) {}
void Fern(int) {}
void BinaryTree(int) {}
