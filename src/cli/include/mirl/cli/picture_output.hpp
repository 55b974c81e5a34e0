#pragma once

#include <string>

#include "mirl/cli/atomic_file.hpp"
#include "mirl/model/market.hpp"

namespace mirl {

/// The runner's picture: what the window's client area shows of the dashboard, drawn once over
/// the backdrop and saved as a PNG image. It draws with Qt, which must be started first
/// (GuiPlatform).
class PictureOutput {
public:
    /// A picture of `width` x `height` client pixels, to be saved in `path`.
    PictureOutput(std::string path, int width, int height);
    ~PictureOutput();
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    /// Opens the file; called before the run begins. Throws Failure naming the file and the
    /// reason.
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
    AtomicFile file_;
};

} // namespace mirl
