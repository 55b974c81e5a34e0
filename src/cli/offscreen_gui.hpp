#pragma once

#include <memory>

class QGuiApplication;

namespace mirl {

/// Starts Qt's GUI for a picture drawn by the runner, on the offscreen platform unless the
/// environment names another, so that no display is needed. Qt's notes about its environment
/// are kept off standard error; its errors come out as one line each, and a fatal one ends the
/// program with the runner's failure status. Called before any output file is opened, so that
/// such an end leaves nothing behind.
std::unique_ptr<QGuiApplication> StartOffscreenGui();

} // namespace mirl
