#include "ui/file_chooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <array>
#include <vector>

#include "core/maintenance/term_import.h"
#include "core/quiz/shared_state.h"
#include "ui/default_button.h"
#include "ui/form_builder.h"
#include "ui/messenger.h"
#include "ui/qt_text.h"

namespace pokopen {

namespace {

constexpr FormDesign kForm{.name = "frmFILELIST",
                           .caption = "ファイル一覧",
                           .left = 555,
                           .top = 2535,
                           .width = 8505,
                           .height = 6045,
                           .background = colour::kBlue};

constexpr FontDesign kLargeLabel{kPGothic, 15.75};
constexpr FontDesign kDefaultFont{kPGothic, 9};

// clang-format off
constexpr std::array kControls{
    ControlDesign{.kind = ControlKind::Label, .name = "Label1", .caption = "ファイル", .left = 240,
                  .top = 240, .width = 1335, .height = 375, .font = kLargeLabel},
    ControlDesign{.kind = ControlKind::TextBox, .name = "CmCurrent", .caption = "*.*", .left = 240,
                  .top = 840, .width = 2655, .height = 420, .accessibleName = "直前のファイルの種類"},
    ControlDesign{.kind = ControlKind::FileList, .name = "CmFileList", .left = 240, .top = 1440,
                  .width = 2655, .height = 2310, .accessibleName = "ファイル"},
    ControlDesign{.kind = ControlKind::Label, .name = "Label4", .caption = "ディレクトリ", .left = 3240,
                  .top = 240, .width = 2295, .height = 375, .font = kLargeLabel},
    ControlDesign{.kind = ControlKind::PathLabel, .name = "CmCurrentDir", .left = 3240, .top = 840,
                  .width = 4935, .height = 375},
    ControlDesign{.kind = ControlKind::DirectoryList, .name = "CmDirList", .left = 3240, .top = 1440,
                  .width = 3255, .height = 2235, .accessibleName = "ディレクトリ"},
    ControlDesign{.kind = ControlKind::Label, .name = "Label2", .caption = "ファイルの種類", .left = 240,
                  .top = 4080, .width = 2655, .height = 375},
    ControlDesign{.kind = ControlKind::ComboBox, .name = "CmSyruiList", .left = 240, .top = 4680,
                  .width = 2655, .height = 405},
    ControlDesign{.kind = ControlKind::Label, .name = "Label3", .caption = "ドライブ", .left = 3240,
                  .top = 4080, .width = 2655, .height = 375},
    ControlDesign{.kind = ControlKind::DriveList, .name = "CmDriveList", .left = 3240, .top = 4680,
                  .width = 2655, .height = 405, .font = kDefaultFont},
    ControlDesign{.kind = ControlKind::PathLabel, .name = "DubugTxt", .left = 240, .top = 5280, .width = 7455,
                  .height = 375},
    ControlDesign{.kind = ControlKind::Button, .name = "CmBotuonOk", .caption = "ＯＫ", .left = 6840,
                  .top = 1440, .width = 1455, .height = 495, .systemColours = true},
    ControlDesign{.kind = ControlKind::Button, .name = "CmButunCancel", .caption = "キャンセル", .left = 6840,
                  .top = 2280, .width = 1455, .height = 495, .systemColours = true},
};
// clang-format on

const QStringList kPatterns{"*.txt", "*.csv", "*.tsv", "*.lst", "*.*"};
const QString kEveryFile = "*.*";

// File systems of the kernel and of memory that hold no files of the user's.
const QStringList kPseudoFileSystems{
    "autofs",   "binfmt_misc", "bpf",        "cgroup",     "cgroup2",  "configfs", "debugfs", "devpts",
    "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs",  "mqueue",   "nsfs",     "overlay", "proc",
    "pstore",   "ramfs",       "rpc_pipefs", "securityfs", "squashfs", "sysfs",    "tmpfs",   "tracefs"};

bool IsEnter(const QEvent* event) {
  const auto* key = static_cast<const QKeyEvent*>(event);
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The type box's text as name patterns: several may stand separated by ";",
// and "*.*" means every file, as it does on Windows, names without a dot included.
QStringList NamePatterns(const QString& text) {
  QStringList patterns;
  for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
    const QString pattern = part.trimmed();
    if (!pattern.isEmpty()) patterns << (pattern == kEveryFile ? QStringLiteral("*") : pattern);
  }
  return patterns.isEmpty() ? QStringList{"*"} : patterns;
}

std::vector<MountedVolume> MountedVolumes() {
  std::vector<MountedVolume> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid()) {
      volumes.push_back({volume.rootPath(), QString::fromUtf8(volume.fileSystemType())});
    }
  }
  return volumes;
}

constexpr int kPathRole = Qt::UserRole;

}  // namespace

QStringList PickableVolumes(std::span<const MountedVolume> mounted) {
  QStringList volumes{"/"};
  for (const MountedVolume& volume : mounted) {
    const QString& root = volume.rootPath;
    const bool userPlace = root == "/home" || root.startsWith("/media/") || root.startsWith("/run/media/") ||
                           root.startsWith("/mnt/");
    if (userPlace && !kPseudoFileSystems.contains(volume.fileSystemType) && !volumes.contains(root)) {
      volumes << root;
    }
  }
  return volumes;
}

QString JoinPath(const QString& directory, const QString& fileName) {
  return directory.endsWith('/') ? directory + fileName : directory + '/' + fileName;
}

FileChooser::Controls FileChooser::BuildControls(QWidget& window) {
  BuildForm(window, kForm, kControls);
  return {Child<QLineEdit>(window, "CmCurrent"),   Child<QListWidget>(window, "CmFileList"),
          Child<QLabel>(window, "CmCurrentDir"),   Child<QListWidget>(window, "CmDirList"),
          Child<QComboBox>(window, "CmSyruiList"), Child<QComboBox>(window, "CmDriveList"),
          Child<QLabel>(window, "DubugTxt")};
}

FileChooser::FileChooser(const WindowContext& context, QWidget& owner,
                         std::function<void(const QString&)> handOn)
    : QWidget(&owner, Qt::Window),
      context_(context),
      handOn_(std::move(handOn)),
      directory_(QDir::currentPath()),
      controls_(BuildControls(*this)) {
  Child<QLabel>(*this, "Label2").setBuddy(&controls_.types);
  Child<QLabel>(*this, "Label3").setBuddy(&controls_.drives);
  controls_.typedPattern.setReadOnly(true);

  auto& types = controls_.types;
  // No completion: every key must leave the text as typed, to re-list by it.
  types.setCompleter(nullptr);
  types.installEventFilter(this);
  connect(&types, &QComboBox::editTextChanged, this, &FileChooser::Relist);

  auto& directories = controls_.directories;
  directories.installEventFilter(this);
  connect(&directories, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* entry) { OpenDirectoryEntry(*entry); });

  auto& drives = controls_.drives;
  connect(&drives, &QComboBox::activated, this, [this, &drives](int index) {
    // A drive that cannot be read is passed over: the lists stay as they were.
    if (!ChangeDirectory(drives.itemData(index).toString())) SelectDrive();
  });

  auto& files = controls_.files;
  connect(&files, &QListWidget::currentRowChanged, this, &FileChooser::FilePicked);
  connect(&files, &QListWidget::itemDoubleClicked, this, &FileChooser::Accept);

  auto& accept = Child<QPushButton>(*this, "CmBotuonOk");
  SetDefaultButton(*this, accept);
  connect(&accept, &QPushButton::clicked, this, &FileChooser::Accept);
  connect(&Child<QPushButton>(*this, "CmButunCancel"), &QPushButton::clicked, this, &QWidget::close);

  FillDrives();
  ShowDirectories();
}

bool FileChooser::RunOpeningSteps() {
  auto& types = controls_.types;
  {
    const QSignalBlocker quiet(types);
    types.addItems(kPatterns);
    types.setEditText("*.txt");
  }
  // Setting the text counts as a text change: the lists are filled.
  Relist();
  show();
  controls_.files.setFocus();
  return true;
}

bool FileChooser::eventFilter(QObject* watched, QEvent* event) {
  const bool shortcutCheck = event->type() == QEvent::ShortcutOverride;
  if (!shortcutCheck && event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);

  auto& types = controls_.types;
  auto& directories = controls_.directories;
  // Enter belongs to the type box and the directory list, not to the default button.
  if (shortcutCheck) {
    if (IsEnter(event)) event->accept();
    return false;
  }
  if (watched == &directories) {
    if (!IsEnter(event) || directories.currentItem() == nullptr) return false;
    OpenDirectoryEntry(*directories.currentItem());
    return true;
  }
  if (watched != &types) return false;
  // The text as it stood before the key takes effect.
  const QString before = types.currentText();
  const bool enter = IsEnter(event);
  if (enter) TypedTextEntered();
  controls_.typedPattern.setText(before);
  return enter;
}

void FileChooser::FillDrives() {
  auto& drives = controls_.drives;
  const std::vector<MountedVolume> mounted = MountedVolumes();
  for (const QString& root : PickableVolumes(mounted)) drives.addItem(root, root);
  SelectDrive();
}

void FileChooser::SelectDrive() {
  auto& drives = controls_.drives;
  // The volume the directory lies on: the longest root that holds it.
  int best = 0;
  for (int index = 1; index < drives.count(); ++index) {
    const QString root = drives.itemData(index).toString();
    if ((directory_ == root || directory_.startsWith(root + '/')) &&
        root.size() > drives.itemData(best).toString().size()) {
      best = index;
    }
  }
  drives.setCurrentIndex(best);
}

bool FileChooser::ChangeDirectory(const QString& path) {
  const QDir directory(path);
  if (path.isEmpty() || !directory.exists() || !directory.isReadable()) return false;
  directory_ = QDir::cleanPath(directory.absolutePath());
  SelectDrive();
  ShowDirectories();
  Relist();
  return true;
}

void FileChooser::OpenDirectoryEntry(const QListWidgetItem& entry) {
  if (!ChangeDirectory(entry.data(kPathRole).toString())) context_.messenger.Beep();
}

void FileChooser::ShowDirectories() {
  auto& list = controls_.directories;
  list.clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto addEntry = [&list](const QIcon& icon, int depth, const QString& name, const QString& path) {
    auto* item = new QListWidgetItem(icon, QString(depth * 2, ' ') + name, &list);
    item->setData(kPathRole, path);
  };

  // The path from the root down to the directory, then its subdirectories.
  addEntry(open, 0, "/", "/");
  QString path;
  const QStringList names = directory_.split('/', Qt::SkipEmptyParts);
  for (int depth = 0; depth < names.size(); ++depth) {
    path += '/' + names[depth];
    addEntry(open, depth + 1, names[depth], path);
  }
  list.setCurrentRow(list.count() - 1);
  const QStringList subdirectories =
      QDir(directory_)
          .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QString& name : subdirectories) {
    addEntry(closed, names.size() + 1, name, JoinPath(directory_, name));
  }
}

void FileChooser::Relist() {
  auto& files = controls_.files;
  const QString pattern = controls_.types.currentText();
  files.clear();
  // Only regular files can be imported. Qt lists a link to a named pipe or a
  // device (such as /dev/stdin) as a file; a pipe would wait for a writer.
  const QFileInfoList entries = QDir(directory_)
                                    .entryInfoList(NamePatterns(pattern), QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QFileInfo& entry : entries) {
    if (entry.isFile()) files.addItem(entry.fileName());
  }
  // A directory without a matching file offers none: nothing picked
  // elsewhere is handed on from it.
  if (files.count() > 0)
    files.setCurrentRow(0);
  else
    ShowPicked({});
  controls_.directoryShown.setText(directory_);
}

void FileChooser::TypedTextEntered() {
  const QString text = controls_.types.currentText();
  // A name is taken relative to the folder shown; a whole path as it is.
  const QFileInfo named(QDir(directory_), text);
  if (text.isEmpty() || !named.exists()) {
    Relist();
    return;
  }
  // Only a regular file or a folder that can be read is gone to. Anything
  // else (a named pipe, a device, a socket) is not taken: as a pattern it
  // lists nothing, so nothing highlighted before is handed on, and a beep
  // says the name was not taken.
  const bool folder = named.isDir();
  if (!(folder || named.isFile()) ||
      !ChangeDirectory(folder ? named.absoluteFilePath() : named.absolutePath())) {
    Relist();
    context_.messenger.Beep();
    return;
  }
  // The folder's files are listed, and the file named is picked among them.
  controls_.types.setEditText(kEveryFile);
  if (named.isFile()) PickFile(named.fileName());
}

void FileChooser::PickFile(const QString& name) {
  auto& files = controls_.files;
  const QList<QListWidgetItem*> found = files.findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (!found.isEmpty()) {
    files.setCurrentItem(found.first());
    return;
  }
  // A hidden file (its name begins with ".") is listed only when named.
  files.insertItem(0, name);
  files.setCurrentRow(0);
}

void FileChooser::FilePicked(int row) {
  if (row < 0) return;
  const QString name = controls_.files.item(row)->text();
  ShowPicked(JoinPath(directory_, name));
}

void FileChooser::ShowPicked(const QString& path) {
  picked_ = path;
  controls_.chosen.setText(path);
}

void FileChooser::Accept() {
  if (picked_.isEmpty()) {
    context_.messenger.Beep();
    return;
  }
  handOn_(picked_);
  close();
}

}  // namespace pokopen
