#pragma once

#include <memory>
#include <string>

#include "mirl/cli/atomic_file.hpp"
#include "mirl/model/market.hpp"

class QGuiApplication;

namespace mirl {

/// The runner's picture: what the window's client area shows of the dashboard, drawn once over
/// the backdrop and saved as a PNG image. Qt is started only here, on the offscreen platform
/// unless the environment names another, so a run without a picture needs no display at all.
class PictureOutput {
public:
    /// A picture of `width` x `height` client pixels, to be saved in `path`.
    PictureOutput(std::string path, int width, int height);
    ~PictureOutput();
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    /// Starts the GUI platform, then opens the file; called before the run begins and before
    /// any other output is opened. Throws CliError naming the file and the reason.
    void Prepare();

    /// Draws the backdrop and one redraw of the dashboard for `market`, encodes the PNG and
    /// writes it to the file; the target is not touched until the file is committed.
    void Render(const Market& market);

    /// The file the picture goes to, for the commit.
    AtomicFile& file() { return file_; }

private:
    std::string path_;
    int width_;
    int height_;
    std::unique_ptr<QGuiApplication> application_;
    AtomicFile file_;
};

} // namespace mirl
