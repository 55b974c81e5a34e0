/*
 * Fills one rectangle with the backdrop colour; client widths below 308 leave it empty.
 */
#include "mirl/shell/paint_backdrop.hpp"

namespace mirl {

void PaintBackdrop(Surface& surface, int clientWidth, int clientHeight) {
    constexpr int kBackdropLeft = 153;
    surface.SetBrushColour(kBackdropColour);
    surface.FillRect(kBackdropLeft, 0, clientWidth / 2, clientHeight);
}

} // namespace mirl
