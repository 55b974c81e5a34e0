#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mirl {

/// The window's picture, drawn beside its controls.
inline constexpr std::string_view kPictureFileName = "Mirl004a.bmp";

/// The file the window loads its picture from. The program looks in the current folder, and a
/// picture missing there (or bad) is reported in a box, the picture area staying white. An
/// installed program, one whose executable stands in an installation's bin folder with the
/// installed picture in the data folder beside it (`<prefix>/bin/mirl005` and
/// `<prefix>/share/mirl/Mirl004a.bmp`, `installedFromBin` leading from the one to the other's
/// folder), takes the installed copy instead when the current folder holds nothing of the
/// picture's name; with one there, it takes that one as any program does.
std::string PictureFileToLoad(const std::filesystem::path& executableFolder,
                              const std::filesystem::path& currentFolder,
                              const std::filesystem::path& installedFromBin);

/// The path from an installation's bin folder to the folder of its installed picture, as this
/// build installs them ("../share/mirl").
std::filesystem::path InstalledPictureFromBin();

} // namespace mirl
