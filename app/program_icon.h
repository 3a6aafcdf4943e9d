// The program's icon, at every size it is drawn in, from the resources
// compiled into the program (the same pictures as the installed hicolor icons).
#pragma once

#include <QIcon>

QIcon ProgramIcon();
