// uzorgrad-render's work from its arguments (without the program's name) to
// its exit status: the help, the list, or a drawing written, with every
// failure said on standard error.
#pragma once

#include "export/export_tuning.h"

#include <string>
#include <vector>

int RunRenderCommand(const std::vector<std::string>& args, const ExportTuning& tuning = {});
