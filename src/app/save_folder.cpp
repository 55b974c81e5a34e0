#include "mirl/app/save_folder.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace mirl {

QString SaveDialogFolder() {
    // access() asks with the real user's rights, as a file the dialog writes will be made.
    if (access(".", W_OK) == 0) return QDir::currentPath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

} // namespace mirl
