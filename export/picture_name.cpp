/*
 * Names and titles a picture after its L-system, else its fractal.
 */
#include "options.h"

#include "render/fractals.h"

void NamePicture(ExportOptions& o)
{
    if (o.lsystem) {
        o.name = o.lsystem->Name;
        o.title = "L-система " + o.lsystem->Name;
    } else {
        // Dereferenced unchecked: fractal must be set here.
        o.name = o.fractal->Slug;
        o.title = o.fractal->Caption;
    }
}
