#pragma once

#include "mirl/shell/surface.hpp"

namespace mirl {

/// Paints the grey backdrop once, before the first tick: from x 153 to half the client width
/// (rounded down) and over the whole client height. Leaves the brush at the backdrop colour.
void PaintBackdrop(Surface& surface, int clientWidth, int clientHeight);

} // namespace mirl
