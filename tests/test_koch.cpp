// Tests of render/koch.cpp on the Recorder. (Being written.)
#include "render_fixture.h"
