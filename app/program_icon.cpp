#include "program_icon.h"

#include <QDirIterator>

// The resources live in a static library: they have to be registered by hand.
static void InitIconResources() { Q_INIT_RESOURCE(uzorgrad_icons); }

QIcon ProgramIcon()
{
    InitIconResources();
    QIcon icon;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("uzorgrad-*.png")}, QDir::Files);
    while (it.hasNext())
        icon.addFile(it.next()); // each picture's own size is read from it
    return icon;
}
