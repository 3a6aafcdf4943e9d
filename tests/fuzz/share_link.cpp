// The reader of links from any text: it gives a picture within every limit
// of the viewer and the exporter, or one printable line that says why not;
// a picture written out again reads back as the same picture.

#include "fuzz_targets.h"

#include "core/deep_view.h"
#include "export/share_link.h"
#include "render/deep_zoom.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/gl_api.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

bool PrintableLine(const std::string& text)
{
    return !text.empty() && std::ranges::none_of(text, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

void CheckPicture(const SharedPicture& p)
{
    const FractalInfo& row = p.fractal();
    FUZZ_CHECK(p.isLSystem() == (p.lsystem != nullptr));
    const int limit = p.lsystem
                          ? p.lsystem->DeepestDepth
                          : MaxDrawableDepth(DrawingContext{}, p.kind, GuaranteedStackEntries);
    FUZZ_CHECK(p.depth >= 1 && p.depth <= limit);
    FUZZ_CHECK(std::isfinite(p.angle) && std::fabs(p.angle) <= MaxLinkAngle);
    FUZZ_CHECK(!p.barPosition || (*p.barPosition >= 0 && *p.barPosition <= row.BarMax));
    FUZZ_CHECK(!p.angleDivisor || *p.angleDivisor >= 1);
    FUZZ_CHECK(std::isfinite(p.left) && std::isfinite(p.top) && p.left < p.right &&
               std::isfinite(p.right - p.left));
    if (p.endlessZoom) {
        FUZZ_CHECK(std::isfinite(p.view.Left()) && std::isfinite(p.view.Top()) &&
                   p.view.Width > 0.0 && p.view.Right() > p.view.Left());
        FUZZ_CHECK(std::fabs(p.view.Left()) <= DeepViewLimit &&
                   std::fabs(p.view.Top()) <= DeepViewLimit);
        FUZZ_CHECK(p.detail >= DeepCoarsest && p.detail <= DeepFinest);
    }
    FUZZ_CHECK(p.variation.empty() || IsVariationCode(p.variation));

    // Written again, one line of ASCII, and read back: the same picture.
    const std::string link = WriteLink(p);
    FUZZ_CHECK(std::ranges::all_of(link, [](char c) { return c > 0x20 && c < 0x7F; }));
    const LinkReading again = ReadLink(link);
    FUZZ_CHECK(link.size() > MaxLinkBytes || (again.picture && *again.picture == p));
}

} // namespace

void FuzzShareLink(std::string_view input)
{
    const LinkReading reading = ReadLink(input);
    if (reading.picture) {
        FUZZ_CHECK(reading.fault == LinkFault::None);
        CheckPicture(*reading.picture);
    } else {
        FUZZ_CHECK(reading.fault != LinkFault::None && PrintableLine(reading.message));
        FUZZ_CHECK((reading.fault == LinkFault::LaterVersion) == (reading.version > LinkVersion));
    }
}

UZORGRAD_FUZZ_ENTRY(FuzzShareLink)
