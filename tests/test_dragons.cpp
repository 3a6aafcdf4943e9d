// Tests of render/dragons.cpp on the Recorder. (Being written.)
#include "render_fixture.h"
