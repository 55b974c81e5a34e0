#pragma once

#include <QScrollArea>

#include "mirl/raster/raster_surface.hpp"

namespace mirl {

/// A window's client area: a drawing surface beneath scrolling content.
///
/// A display server lets a program paint its window only inside the window's paint cycle, so
/// drawing "straight onto the window" is done on an image, the surface, which the client area
/// shows beneath its content. The surface is in client (viewport) coordinates and does not
/// scroll; the content widget is transparent and scrolls over it. Painting a part of the client
/// area paints the window colour, then the surface, then the controls on top: a repaint never
/// wipes what was drawn on the surface, and the surface never hides a control. The surface keeps
/// the client area's size, keeping its pixels when the area grows.
class ClientArea final : public QScrollArea {
public:
    explicit ClientArea(QWidget* parent = nullptr);

    /// Puts `content` in the area (taking ownership) and keeps it transparent over the surface.
    void SetContent(QWidget* content);

    RasterSurface& surface() { return surface_; }
    const RasterSurface& surface() const { return surface_; }

    /// The size of the client area (the viewport): before the area is first shown Qt has not laid
    /// out its viewport, and the area's own size is the best estimate.
    QSize ClientSize() const;

    /// Repaints the part of the client area drawn on the surface since the last call.
    void ShowDrawing();

    /// Fills the whole surface with the window colour, as it is before anything is drawn; the
    /// brush keeps its colour.
    void ClearSurface();

    /// The largest surface the area keeps, whatever its own size: beyond it the area shows the
    /// window colour. Nothing is drawn beyond the screens, so their size is the natural limit.
    void SetSurfaceLimit(QSize limit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitSurface();

    RasterSurface surface_;
    QSize surfaceLimit_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

} // namespace mirl
