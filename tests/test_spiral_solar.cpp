// Tests of render/spiral_solar.cpp on the Recorder. (Being written.)
#include "render_fixture.h"
