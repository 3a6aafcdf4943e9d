// Table 9 of the benchmark: the window's key handler and paint while a poster
// is saved in the background, against the same with no save running.
#pragma once

class MainWindow;

// Koch's curve in the window at depth 7: Enter (handleKey, its paint
// included) and paintNow, each with glFinish, `runs` × 5 times with no save,
// then every 50 ms for as long as a 16384² poster of Koch's curve at depth 10
// is saved (only the samples taken while it still runs count).
void MeasureBackgroundSave(MainWindow& form, int runs);
