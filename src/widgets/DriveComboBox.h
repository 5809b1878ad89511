#pragma once

#include <QComboBox>

#include <string>
#include <string_view>

namespace merivand {

class DriveList;

// The drive box: a drop-down list of the drives (mount points), one of them
// its drive.  Choosing an entry, by mouse or keys, sets its drive to that
// entry's; setting a drive other than its own selects the entry and raises
// driveChanged, setting its own drive raises nothing.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // Lists the drives of `drives` (which must outlive the widget) and
    // takes the drive of `directory` as its drive, raising nothing.
    void attach(const DriveList* drives, std::string_view directory);

    // The mount point of its drive; empty before attach.
    const std::string& drive() const { return drive_; }
    void setDrive(std::string_view mountPoint);
    // Takes the drive of `directory` as its drive without raising driveChanged:
    // on this host one tree holds every drive, so the directory list can
    // walk from one drive onto another, and the box follows it.
    void followDirectory(std::string_view directory);

signals:
    // Its drive is another one now.  The owner's handler is connected
    // through the guard; when it fails, the box keeps showing the drive
    // chosen.
    void driveChanged();

private:
    void selectEntryOf(std::string_view mountPoint);

    const DriveList* drives_ = nullptr;
    std::string drive_;
    bool selecting_ = false; // the program moves the selection: no user choice
};

} // namespace merivand
