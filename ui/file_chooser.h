#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <span>

#include "ui/window_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace pokopen {

// One mounted file system, as the system lists it.
struct MountedVolume {
  QString rootPath;
  QString fileSystemType;
};

// The volumes a user would pick a file from: the root first, then disks and
// removable media mounted under /media, /run/media or /mnt and a /home of its
// own; pseudo file systems (proc, tmpfs, cgroup, ...) are left out.
QStringList PickableVolumes(std::span<const MountedVolume> mounted);

// The directory and the file name joined by one "/", also at the root.
QString JoinPath(const QString& directory, const QString& fileName);

// frmFILELIST: a drive list, a directory list, a file list and a file-type
// box, starting in the working directory. "ＯＫ", or a double click on a
// file, hands the path of the file picked in the directory shown to the
// import dialog; a directory without a matching
// file offers none, and "ＯＫ" there only beeps. The type box takes a
// pattern, or at Enter the path of a folder or file to go to.
class FileChooser final : public QWidget {
  Q_OBJECT

 public:
  // handOn: given the path "ＯＫ" accepts (the import dialog keeps and shows it).
  FileChooser(const WindowContext& context, QWidget& owner, std::function<void(const QString&)> handOn);

  // Fills the type box, which lists the working directory, and shows the window.
  bool RunOpeningSteps();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls the handlers work on, bound once when the form is built.
  struct Controls {
    QLineEdit& typedPattern;   // CmCurrent
    QListWidget& files;        // CmFileList
    QLabel& directoryShown;    // CmCurrentDir
    QListWidget& directories;  // CmDirList
    QComboBox& types;          // CmSyruiList
    QComboBox& drives;         // CmDriveList
    QLabel& chosen;            // DubugTxt
  };
  // Builds the form on the window and binds its controls.
  static Controls BuildControls(QWidget& window);

  void FillDrives();
  // Shows in the drive list the volume that holds the directory.
  void SelectDrive();
  // Moves the lists to the directory; false (nothing changed) when it cannot be read.
  bool ChangeDirectory(const QString& path);
  void OpenDirectoryEntry(const QListWidgetItem& entry);
  void ShowDirectories();
  void Relist();
  // Enter in the type box: a path or name of an existing folder moves the
  // lists there, one of a regular file moves them to its folder and picks it;
  // any other text is a pattern.
  void TypedTextEntered();
  // Picks the file of that name in the directory shown.
  void PickFile(const QString& name);
  void FilePicked(int row);
  // Keeps the path as the one "ＯＫ" hands on and shows it.
  void ShowPicked(const QString& path);
  void Accept();

  WindowContext context_;
  std::function<void(const QString&)> handOn_;
  QString directory_;
  QString picked_;  // the path of the file picked, shown in DubugTxt; empty when none is
  Controls controls_;
};

}  // namespace pokopen
