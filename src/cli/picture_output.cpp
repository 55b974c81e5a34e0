/*
 * Draws the market's dashboard into an image in memory and writes it as PNG to a file opened
 * beforehand. Prepare must come before Render, which writes to the file that Prepare opened.
 * Render does not commit the file; that is left to the caller.
 */
#include "mirl/cli/picture_output.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QLocale>

#include "mirl/base/error.hpp"
#include "mirl/dashboard/dashboard.hpp"
#include "mirl/raster/raster_surface.hpp"
#include "mirl/shell/paint_backdrop.hpp"
#include "mirl/shell/window_layout.hpp"

namespace mirl {

namespace {

/// The window's own background (the button face), which shows wherever nothing is drawn.
constexpr Rgb kButtonFace{240, 240, 240};

} // namespace

PictureOutput::PictureOutput(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

PictureOutput::~PictureOutput() = default;

void PictureOutput::Prepare() {
    file_.Open(path_);
}

void PictureOutput::Render(const Market& market) {
    RasterSurface surface(width_, height_, kButtonFace);
    PaintBackdrop(surface, width_, height_);
    Dashboard dashboard(market, surface, EditRect, QLocale::system().decimalPoint().toStdString(),
                        height_);
    dashboard.RedrawDashboard();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded into memory first, so a failed encoding throws before a byte reaches
    // the file.
    if (!surface.image().save(&buffer, "PNG")) {
        throw Failure(Error("cannot encode the picture for '" + path_ + "' as PNG"));
    }
    file_.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace mirl
