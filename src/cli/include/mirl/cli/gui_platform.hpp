#pragma once

#include <memory>

class QGuiApplication;

namespace mirl {

/// Qt's GUI platform, which the runner's pictures need for their images and fonts. It is started
/// only when a picture is asked for, so a run without one needs no display at all, and on the
/// offscreen platform unless the environment names another. Qt's notes about its environment
/// stay off standard error; its errors come out as one line each, and a fatal one (no platform
/// plugin) ends the run with the runner's failure status. The runner starts it before it opens
/// any output, so such an end leaves nothing behind.
class GuiPlatform {
public:
    GuiPlatform();
    ~GuiPlatform();
    GuiPlatform(const GuiPlatform&) = delete;
    GuiPlatform& operator=(const GuiPlatform&) = delete;

private:
    std::unique_ptr<QGuiApplication> application_;
};

} // namespace mirl
