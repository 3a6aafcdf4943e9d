// Table 8 of the benchmark: the paint with smoothing against the paint without.
#pragma once

#include <functional>
#include <vector>

class MainWindow;

// Every kind in `kinds` (all 21 if empty) at the depth `depthOf` gives it:
// paintNow and glFinish, smooth and plain in turns, best of `runs`.
void MeasureSmoothing(MainWindow& form, const std::vector<int>& kinds, int runs,
                      const std::function<int(int kind)>& depthOf);
