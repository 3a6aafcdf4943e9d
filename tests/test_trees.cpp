// Tests of render/trees.cpp on the Recorder. (Being written.)
#include "render_fixture.h"
