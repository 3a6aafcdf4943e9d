// Tests of render/snowflakes.cpp on the Recorder. (Being written.)
#include "render_fixture.h"
