/*
 * Keeps a combo box in step with a DriveList, entry i standing for drives()[i]. A user's choice
 * arrives as an index, is turned into a mount point and goes through setDrive, the one path that
 * emits driveChanged. While the code moves the index itself, selecting_ is set and the index
 * handler does nothing.
 */
#include "widgets/DisplayText.h"
#include "widgets/DriveComboBox.h"

#include "platform/DriveList.h"

namespace merivand {

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (selecting_ || !drives_ || index < 0 || index >= static_cast<int>(drives_->drives().size()))
            return;
        const std::string chosen = drives_->drives()[static_cast<std::size_t>(index)].mountPoint;
        setDrive(chosen);
    });
}

void DriveComboBox::attach(const DriveList* drives, std::string_view directory)
{
    drives_ = drives;
    // Without the flag, the first addItem would move the index from -1 to 0, and the handler would
    // take the first drive and emit driveChanged.
    selecting_ = true;
    clear();
    drive_.clear();
    if (drives_) {
        for (const Drive& drive : drives_->drives())
            addItem(displayText(drive.label));
        drive_ = drives_->driveOf(directory);
        setCurrentIndex(drives_->indexOfDriveOf(directory));
    }
    selecting_ = false;
}

void DriveComboBox::setDrive(std::string_view mountPoint)
{
    if (mountPoint.empty() || mountPoint == drive_)
        return;
    // Stored before the signal, so that a handler calling drive() reads the new mount point.
    drive_ = std::string(mountPoint);
    selectEntryOf(mountPoint);
    emit driveChanged();
}

void DriveComboBox::followDirectory(std::string_view directory)
{
    if (!drives_)
        return;
    drive_ = drives_->driveOf(directory);
    selectEntryOf(drive_);
}

void DriveComboBox::selectEntryOf(std::string_view mountPoint)
{
    if (!drives_)
        return;
    const auto& list = drives_->drives();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].mountPoint == mountPoint) {
            selecting_ = true;
            setCurrentIndex(static_cast<int>(i));
            selecting_ = false;
            return;
        }
    }
}

} // namespace merivand
