#include "mirl/app/picture_lookup.hpp"

#include <system_error>

namespace mirl {

std::string PictureFileToLoad(const std::filesystem::path& executableFolder,
                              const std::filesystem::path& currentFolder,
                              const std::filesystem::path& installedFromBin) {
    namespace fs = std::filesystem;
    const std::string here(kPictureFileName);
    std::error_code error;
    // Anything of the name counts as the current folder's picture, a link that leads nowhere
    // included: it is loaded, or reported, as it always was.
    if (fs::symlink_status(currentFolder / kPictureFileName, error).type() !=
        fs::file_type::not_found) {
        return here;
    }
    if (executableFolder.empty()) return here;
    const fs::path installed =
        (executableFolder / installedFromBin / kPictureFileName).lexically_normal();
    if (fs::is_regular_file(installed, error)) return installed.string();
    return here;
}

std::filesystem::path InstalledPictureFromBin() {
    return MIRL_INSTALLED_PICTURE_FROM_BIN;
}

} // namespace mirl
