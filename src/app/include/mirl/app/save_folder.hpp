#pragma once

#include <QString>

namespace mirl {

/// The folder a save dialog opens in: the current folder where the user may write there;
/// otherwise (the program started from the desktop menu runs in the package's data folder) the
/// user's documents folder, or the home folder where there is none.
QString SaveDialogFolder();

} // namespace mirl
