#pragma once

#include "platform/DirectoryList.h"

#include <QImage>
#include <QPixmap>

namespace merivand {

// The directory list's folder pictures, drawn here, 16 x 16 pixels in
// sixteen colours: an open folder for "/" and each directory on the way
// down, an open folder marked in blue for the current directory, a closed
// folder for the subdirectories.
QImage folderImage(FolderKind kind);
QPixmap folderPicture(FolderKind kind);

} // namespace merivand
