#include "persistence/ProjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtDebug>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/SongDecoder.h"
#include "scene/OutputFile.h"
#include "persistence/CrashPoint.h"
#include "persistence/PropertyListFile.h"
#include "persistence/SettingsStore.h"
#include "persistence/WorkingState.h"
#include "persistence/WritableFolder.h"

namespace {

const QString kProjects = QStringLiteral("projects");
const QString kStateFile = QStringLiteral("state.dict");
const QString kSong = QStringLiteral("audio.wav");
const QString kNamesKey = QStringLiteral("projects");
const QString kCurrentTitleKey = QStringLiteral("currentProjectTitle");
// Beside the settings store, whose name list and working state it guards.
const QString kLockFile = QStringLiteral("settings.ini.store-lock");
const QString kJournal = QStringLiteral(".quorrel-journal");

void setError(QString *error, const QString &text) {
  if (error) *error = text;
}

QByteArray encoded(const QString &path) {
  return QFile::encodeName(path);
}

bool exists(const QString &path) {
  struct stat st {};
  return ::lstat(encoded(path).constData(), &st) == 0;
}

ino_t inodeOf(const QString &path) {
  struct stat st {};
  return ::lstat(encoded(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool moveEntry(const QString &from, const QString &to) {
  return std::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

// Exchanges two entries of one file system in one step.
bool exchange(const QString &a, const QString &b) {
  return ::renameat2(AT_FDCWD, encoded(a).constData(), AT_FDCWD, encoded(b).constData(), RENAME_EXCHANGE) ==
         0;
}

// The files of the current work, which a load replaces: the song, the state a
// load leaves, the picked pictures ("image<P>.png", "image<P>_<k>.png"), their
// square companions (+ ".quad") and blurred copies ("blr_" + name). Movies
// and every other file stay.
bool isWorkingFile(const QString &name) {
  static const QRegularExpression picture(QStringLiteral("^(blr_)?image\\d+(_\\d+)?\\.png(\\.quad)?$"));
  return name == kSong || name == kStateFile || picture.match(name).hasMatch();
}

QStringList workingFiles(const QString &writable) {
  QStringList names =
      QDir(writable).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  names.removeIf([](const QString &name) { return !isWorkingFile(name); });
  return names;
}

// Renames unless something is already at `to`.
bool moveNoReplace(const QString &from, const QString &to) {
  return ::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                     RENAME_NOREPLACE) == 0;
}

// Removes a folder of the store's own (never following links out of it).
void removeFolder(const QString &path) {
  if (QFileInfo(path).isSymLink())
    QFile::remove(path);
  else
    QDir(path).removeRecursively();
}

// The permissions a new folder gets.
void giveUsualPermissions(const QString &folder) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(encoded(folder).constData(), 0777 & ~mask);
}

// A fresh name for a folder beside the projects or the working files.
QString freshName(const QString &folder, const QString &prefix) {
  while (true) {
    const QString name =
        folder + prefix + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36);
    if (!exists(name)) return name;
  }
}

// The store's lock: one open file, locked once per process; a recursive
// mutex keeps the threads of this process one after the other.
std::recursive_mutex g_lockMutex;
int g_lockDepth = 0;
int g_lockFd = -1;

// The theme registry's count, installed by the front end.
std::function<int()> g_themeCount;

// --- the journal

bool writeJournal(const QVariantMap &journal, QString *error) {
  return plistfile::write(WritableFolder::getWritablePath() + kJournal, journal, error);
}

void removeJournal() {
  QFile::remove(WritableFolder::getWritablePath() + kJournal);
}

// Writes the working state and the settings a load brings; false when the
// settings store cannot be written.
bool writeWorkingState(const QVariantMap &journal) {
  // Stored as a load without a journal stores it (the journal's property
  // list reads whole numbers back as 64-bit ones).
  QVariantMap state = journal.value("state").toMap();
  state.insert("themeId", state.value("themeId").toInt());
  if (!WorkingState::setState(state)) return false;
  const QVariant settings = journal.value("settings");
  if (settings.typeId() == QMetaType::QVariantMap) SettingsStore::setSettings(settings.toMap());
  if (journal.contains("title")) ProjectStore::setCurrentProjectTitle(journal.value("title").toString());
  return true;
}

// Puts the staged files in place (moving what they replace, and what the
// load removes, into the backup folder). Safe to repeat after a kill.
bool installLoad(const QVariantMap &journal) {
  const QString writable = WritableFolder::getWritablePath();
  const QString staged = journal.value("staging").toString() + "/";
  const QString backup = journal.value("backup").toString() + "/";
  bool ok = true;
  for (const QString &name : journal.value("install").toStringList()) {
    if (!exists(staged + name)) continue;  // already in place
    if (exists(writable + name) && !exists(backup + name) && !moveEntry(writable + name, backup + name))
      ok = false;
    if (!moveEntry(staged + name, writable + name)) ok = false;
  }
  for (const QString &name : journal.value("remove").toStringList())
    if (exists(writable + name) && !exists(backup + name) && !moveEntry(writable + name, backup + name))
      ok = false;
  return ok;
}

// Undoes installLoad: the backed-up files go back.
void uninstallLoad(const QVariantMap &journal) {
  const QString writable = WritableFolder::getWritablePath();
  const QString staged = journal.value("staging").toString() + "/";
  const QString backup = journal.value("backup").toString() + "/";
  for (const QString &name : journal.value("install").toStringList())
    if (!exists(staged + name) && exists(writable + name)) moveEntry(writable + name, staged + name);
  for (const QString &name :
       QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    moveEntry(backup + name, writable + name);
}

void finishLoad(const QVariantMap &journal) {
  removeJournal();
  removeFolder(journal.value("staging").toString());
  removeFolder(journal.value("backup").toString());
}

// Completes an operation whose journal a killed process left.
void completeJournal() {
  const QString path = WritableFolder::getWritablePath() + kJournal;
  if (!exists(path)) return;
  const std::optional<QVariantMap> journal = plistfile::read(path);
  if (!journal) {
    qWarning("The store's journal %s cannot be read; it is removed", qPrintable(path));
    removeJournal();
    return;
  }
  const QString operation = journal->value("operation").toString();
  const QString name = journal->value("name").toString();
  const QString target = ProjectStore::getProjectPath(name);
  if (operation == "save" && !target.isEmpty()) {
    const QString building = journal->value("building").toString();
    const ino_t made = ino_t(journal->value("inode").toULongLong());
    QString folder = target;
    folder.chop(1);
    // Not yet in place: put it there now.
    if (made && inodeOf(building) == made && inodeOf(folder) != made) {
      if (exists(folder) ? !exchange(building, folder) : !moveNoReplace(building, folder)) {
        qWarning("A save of the project %s could not be completed", qUtf8Printable(name));
      }
    }
    if (inodeOf(folder) == made && journal->value("list").toBool()) {
      ProjectStore::putNameFirst(name);
      ProjectStore::setCurrentProjectTitle(name);
    }
    removeJournal();
    if (inodeOf(building) != made) removeFolder(building);
  } else if (operation == "load") {
    if (installLoad(*journal) && writeWorkingState(*journal)) {
      finishLoad(*journal);
    } else {
      qWarning("A project load could not be completed; the work before it is put back");
      uninstallLoad(*journal);
      finishLoad(*journal);
    }
  } else if (operation == "delete" && !target.isEmpty()) {
    QString folder = target;
    folder.chop(1);
    const QString aside = journal->value("aside").toString();
    if (exists(folder) && !exists(aside)) moveEntry(folder, aside);
    if (!exists(folder) && journal->value("list").toBool()) ProjectStore::removeName(name);
    removeJournal();
    removeFolder(aside);
  } else {
    removeJournal();
  }
}

// Folders and files that only a killed operation leaves.
void removeLeftovers() {
  const QString writable = WritableFolder::getWritablePath();
  const QString projects = ProjectStore::getProjectsPath();
  const QDir::Filters hidden = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;
  for (const QString &name : QDir(writable).entryList({".loading-*", ".previous-*"}, hidden))
    removeFolder(writable + name);
  for (const QString &name : QDir(projects).entryList({".saving-*", ".replaced-*", ".deleting-*"}, hidden))
    removeFolder(projects + name);
  output::cleanStaleParts(writable);
  // The temporary homes of `render --project` and `frame --project`.
  const QString temp = QDir::tempPath() + "/";
  for (const QString &name : QDir(temp).entryList({"quorrel-project-*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    const int fd = ::open(encoded(temp + name + "/.in-use").constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) QDir(temp + name).removeRecursively();
    ::close(fd);
  }
}

// Why the project in `folder` cannot be used, or empty. Reads its state.
QString checkProject(const QString &folder, const QString &name, QVariantMap *state) {
  // Plain files only: a link could lead out of the project, a FIFO would
  // block every reader, a device would be read forever.
  for (const QFileInfo &entry :
       QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    struct stat st {};
    if (::lstat(encoded(entry.absoluteFilePath()).constData(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) continue;
    if (S_ISLNK(st.st_mode)) return "'" + entry.fileName() + "' in the project is a link";
    if (!S_ISREG(st.st_mode)) return "'" + entry.fileName() + "' in the project is not a plain file";
  }
  QString readError;
  const std::optional<QVariantMap> read = plistfile::read(folder + kStateFile, &readError);
  if (!read) return "the project '" + name + "' cannot be read: " + readError;
  // The theme: a whole number naming one of the themes, nothing else.
  const QVariant id = read->value("themeId");
  if (read->contains("themeId")) {
    const int type = id.typeId();
    const bool whole = type == QMetaType::LongLong || type == QMetaType::Int ||
                       type == QMetaType::ULongLong || type == QMetaType::UInt;
    if (!whole) return "the project '" + name + "' names its theme with something that is not a number";
    const qlonglong n = id.toLongLong();
    const int themes = g_themeCount ? g_themeCount() : std::numeric_limits<int>::max();
    if (n < 0 || n >= themes)
      return QString("the project '%1' names theme %2, and there are themes 0 to %3")
          .arg(name, id.toString())
          .arg(themes - 1);
  }
  if (read->contains("parameters") && read->value("parameters").typeId() != QMetaType::QByteArray)
    return "the project '" + name + "' holds parameters that are not data";
  if (read->contains("settings") && read->value("settings").typeId() != QMetaType::QVariantMap)
    return "the project '" + name + "' holds settings that are not a dictionary";
  // The song must decode: its start is decoded here.
  if (exists(folder + kSong)) {
    SongDecoder song;
    QString why;
    std::vector<int16_t> first;
    if (!song.open(folder + kSong, &why) || !song.decodeMore(first, &why))
      return "the song of the project '" + name + "' cannot be played: " + why;
  }
  *state = *read;
  return {};
}

// Counts the bytes of a save's or a load's copies against their total.
class CopyProgress {
 public:
  CopyProgress(const ProjectStore::Progress &progress, QStringList files) : progress_(progress) {
    if (!progress_) return;
    for (const QString &file : files) {
      struct stat st {};
      if (::lstat(encoded(file).constData(), &st) == 0 && S_ISREG(st.st_mode)) total_ += st.st_size;
    }
    progress_(0.0);
  }
  // What copyFile hears for the next file.
  std::function<void(qint64)> file() {
    if (!progress_) return {};
    const qint64 before = done_;
    return [this, before](qint64 copied) {
      done_ = before + copied;
      if (total_ > 0) progress_(std::min(1.0, double(done_) / double(total_)));
    };
  }
  void finished() {
    if (progress_) progress_(1.0);
  }

 private:
  const ProjectStore::Progress &progress_;
  qint64 total_ = 0;
  qint64 done_ = 0;
};

}  // namespace

void ProjectStore::setThemeCount(std::function<int()> count) {
  g_themeCount = std::move(count);
}

ProjectStore::Lock::Lock() {
  g_lockMutex.lock();
  if (g_lockDepth++ > 0) return;
  const QString path = WritableFolder::getWritablePath() + kLockFile;
  g_lockFd = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (g_lockFd < 0) {
    qWarning("The store's lock %s cannot be taken; going on without it", qPrintable(path));
    return;
  }
  while (::flock(g_lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

ProjectStore::Lock::~Lock() {
  if (--g_lockDepth == 0 && g_lockFd >= 0) {
    ::close(g_lockFd);
    g_lockFd = -1;
  }
  g_lockMutex.unlock();
}

void ProjectStore::recover() {
  if (!WritableFolder::isWritablePathUsable()) return;
  const Lock lock;
  completeJournal();
  removeLeftovers();
}

bool ProjectStore::isUsableName(const QString &name) {
  return !name.isEmpty() && !name.contains('/') && !name.contains(QChar(0)) && name != "." && name != "..";
}

QString ProjectStore::getProjectsPath() {
  return WritableFolder::getWritablePath() + kProjects + "/";
}

QString ProjectStore::getProjectPath(const QString &name) {
  if (!isUsableName(name)) return QString();
  return getProjectsPath() + name + "/";
}

namespace {

bool save(const QString &name, const ProjectWork &work, bool list, QString *error,
          const ProjectStore::Progress &progress) {
  if (!ProjectStore::isUsableName(name)) {
    setError(error, "'" + name + "' cannot be a project name");
    return false;
  }
  const ProjectStore::Lock lock;
  ProjectStore::recover();
  const QString writable = WritableFolder::getWritablePath();
  const QString projects = ProjectStore::getProjectsPath();
  if (!QFileInfo(projects).isDir() && !QDir().mkdir(projects)) {
    setError(error, "cannot create the folder '" + projects + "'");
    return false;
  }

  // The new version is built beside the projects.
  QTemporaryDir building(projects + ".saving-XXXXXX");
  if (!building.isValid()) {
    setError(error, "cannot create a folder in '" + projects + "': " + building.errorString());
    return false;
  }
  giveUsualPermissions(building.path());
  const QString next = building.path() + "/";
  QStringList copies{writable + kSong};
  for (const QString &picture : work.imageNames) copies << writable + picture << writable + picture + ".quad";
  copies.removeDuplicates();
  CopyProgress copying(progress, copies);
  QString copyError;
  if (QFileInfo(writable + kSong).isFile() &&
      !output::copyFile(writable + kSong, next + kSong, {}, &copyError, copying.file())) {
    setError(error, "cannot copy the song into the project: " + copyError);
    return false;
  }
  // Pictures the theme shows from its resources are not in the writable
  // folder and are not copied; a name listed twice is copied once; a picture
  // that is there but cannot be copied fails the save. A square companion
  // (+ ".quad", the centre of the cover themes) goes with its picture.
  for (const QString &picture : work.imageNames) {
    if (!ProjectStore::isUsableName(picture) || picture == kStateFile || picture == kSong ||
        picture.startsWith(".") || exists(next + picture))
      continue;
    for (const QString &file : {picture, picture + QStringLiteral(".quad")}) {
      if (!exists(writable + file) || exists(next + file)) continue;
      if (!output::copyFile(writable + file, next + file, {}, &copyError, copying.file())) {
        setError(error, "cannot copy the picture '" + file + "' into the project: " + copyError);
        return false;
      }
    }
  }
  QVariantMap state;
  state.insert("parameters", work.parameters);
  state.insert("themeId", work.themeId);
  state.insert("settings", SettingsStore::getSettings());
  QString writeError;
  if (!plistfile::write(next + kStateFile, state, &writeError)) {
    setError(error, writeError);
    return false;
  }

  crashPoint("save-built");
  // The new version takes the name in one step; the journal lets a kill
  // between that step and the name list be completed.
  const QString target = projects + name;
  QVariantMap journal{{"operation", "save"},
                      {"name", name},
                      {"building", building.path()},
                      {"inode", qulonglong(inodeOf(building.path()))},
                      {"list", list}};
  if (!writeJournal(journal, &writeError)) {
    setError(error, "cannot write the store's journal: " + writeError);
    return false;
  }
  crashPoint("save-journal");
  const bool replacing = exists(target);
  if (replacing ? !exchange(building.path(), target) : !moveNoReplace(building.path(), target)) {
    setError(error,
             "cannot put the new project at '" + target + "': " + QString::fromLocal8Bit(strerror(errno)));
    removeJournal();
    return false;
  }
  crashPoint("save-exchanged");
  if (list) {
    ProjectStore::putNameFirst(name);
    ProjectStore::setCurrentProjectTitle(name);
  }
  crashPoint("save-listed");
  removeJournal();
  // The older version (after the exchange) goes with the building folder.
  if (!replacing) building.setAutoRemove(false);
  copying.finished();
  return true;
}

std::optional<ProjectContents> load(const QString &name, bool title, QString *error,
                                    const ProjectStore::Progress &progress) {
  if (!ProjectStore::isUsableName(name)) {
    setError(error, "'" + name + "' cannot be a project name");
    return std::nullopt;
  }
  const ProjectStore::Lock lock;
  ProjectStore::recover();
  const QString folder = ProjectStore::getProjectPath(name);
  if (QFileInfo(ProjectStore::getProjectsPath()).isDir() && !QFileInfo(folder).isDir())
    qWarning("Folder doesn't exist");
  std::optional<ProjectContents> contents = ProjectStore::readProject(name, error);
  if (!contents) return std::nullopt;

  const QString writable = WritableFolder::getWritablePath();

  // Everything is copied out of the project before a working file is touched.
  QTemporaryDir staging(writable + ".loading-XXXXXX");
  if (!staging.isValid()) {
    qWarning("File load err");
    setError(error, "cannot create a folder in '" + writable + "'");
    return std::nullopt;
  }
  const QString staged = staging.path() + "/";
  // A project never brings a settings store (its settings are in
  // "state.dict") nor files of the store's own.
  const QString settings = QFileInfo(SettingsStore::getSettingsFilePath()).fileName();
  QStringList install;
  const QStringList files =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  QStringList paths;
  for (const QString &file : files) paths << folder + file;
  CopyProgress copying(progress, paths);
  for (const QString &file : files) {
    if (file.startsWith(settings) || file.startsWith(".quorrel-")) continue;
    QString copyError;
    if (!output::copyFile(folder + file, staged + file, {}, &copyError, copying.file())) {
      qWarning("File load err");
      setError(error, "cannot copy '" + file + "' out of the project '" + name + "': " + copyError);
      return std::nullopt;
    }
    install << file;
  }
  crashPoint("load-staged");
  // The working files the project does not bring go too (the song, earlier
  // pictures and their companions); movies and other files stay.
  QStringList remove;
  for (const QString &file : workingFiles(writable))
    if (!install.contains(file)) remove << file;

  QVariantMap state;
  state.insert("themeId", contents->themeId);
  if (contents->parameters) state.insert("parameters", *contents->parameters);
  const QString backup = freshName(writable, ".previous-");
  if (!QDir().mkdir(backup)) {
    qWarning("File load err");
    setError(error, "cannot create a folder in '" + writable + "'");
    return std::nullopt;
  }
  // (A property list keeps lists of names as arrays of strings.)
  auto strings = [](const QStringList &names) { return QVariantList(names.begin(), names.end()); };
  QVariantMap journal{{"operation", "load"},
                      {"name", name},
                      {"staging", staging.path()},
                      {"backup", backup},
                      {"install", strings(install)},
                      {"remove", strings(remove)},
                      {"state", state}};
  if (contents->settings) journal.insert("settings", *contents->settings);
  if (title) journal.insert("title", name);
  QString writeError;
  if (!writeJournal(journal, &writeError)) {
    removeFolder(backup);
    qWarning("File load err");
    setError(error, "cannot write the store's journal: " + writeError);
    return std::nullopt;
  }
  staging.setAutoRemove(false);
  crashPoint("load-journal");
  // The files, then the working state and settings; a store that cannot be
  // written puts the files back.
  const bool installed = installLoad(journal);
  crashPoint("load-installed");
  if (!installed || !writeWorkingState(journal)) {
    uninstallLoad(journal);
    finishLoad(journal);
    qWarning("File load err");
    setError(error, installed ? "the working state could not be written"
                              : "cannot move the project's files into '" + writable + "'");
    return std::nullopt;
  }
  crashPoint("load-state");
  finishLoad(journal);
  copying.finished();
  contents->folder = writable;
  contents->songPath = QFileInfo(writable + kSong).isFile() ? writable + kSong : QString();
  return contents;
}

bool remove(const QString &name, bool list, QString *error) {
  if (!ProjectStore::isUsableName(name)) return false;
  const ProjectStore::Lock lock;
  ProjectStore::recover();
  const QString projects = ProjectStore::getProjectsPath();
  const QString folder = projects + name;
  const QFileInfo info(folder);
  if (!QFileInfo(projects).isDir() || !info.isDir()) {
    if (list) ProjectStore::removeName(name);
    setError(error, "there is no project '" + name + "'");
    return false;
  }
  // A linked folder: only the link goes, never what it points to.
  if (info.isSymLink()) {
    if (!QFile::remove(folder)) {
      setError(error, "cannot remove the project '" + name + "'");
      return false;
    }
    if (list) ProjectStore::removeName(name);
    return true;
  }
  const QString aside = freshName(projects, ".deleting-");
  QString writeError;
  if (!writeJournal({{"operation", "delete"}, {"name", name}, {"aside", aside}, {"list", list}},
                    &writeError)) {
    setError(error, "cannot write the store's journal: " + writeError);
    return false;
  }
  crashPoint("delete-journal");
  if (!moveEntry(folder, aside)) {
    removeJournal();
    setError(error, "cannot remove the project '" + name + "': " + QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  crashPoint("delete-moved");
  if (list) ProjectStore::removeName(name);
  crashPoint("delete-unlisted");
  removeJournal();
  removeFolder(aside);
  return true;
}

}  // namespace

bool ProjectStore::saveProjectAs(const QString &name, const ProjectWork &work, QString *error,
                                 const Progress &progress) {
  return save(name, work, false, error, progress);
}

std::optional<ProjectContents> ProjectStore::readProject(const QString &name, QString *error) {
  if (!isUsableName(name)) {
    setError(error, "'" + name + "' cannot be a project name");
    return std::nullopt;
  }
  const QString folder = getProjectPath(name);
  if (!QFileInfo(getProjectsPath()).isDir() || !QFileInfo(folder).isDir()) {
    setError(error, "there is no project '" + name + "'");
    return std::nullopt;
  }
  QVariantMap state;
  if (const QString why = checkProject(folder, name, &state); !why.isEmpty()) {
    setError(error, why);
    return std::nullopt;
  }
  ProjectContents contents;
  contents.folder = folder;
  contents.themeId = WorkingState::themeIdOf(state);
  contents.parameters = WorkingState::parametersOf(state);
  const QVariant settings = state.value("settings");
  if (settings.typeId() == QMetaType::QVariantMap) contents.settings = settings.toMap();
  if (QFileInfo(folder + kSong).isFile()) contents.songPath = folder + kSong;
  return contents;
}

std::optional<ProjectContents> ProjectStore::loadProject(const QString &name, QString *error,
                                                         const Progress &progress) {
  return load(name, false, error, progress);
}

bool ProjectStore::deleteProject(const QString &name, QString *error) {
  return remove(name, false, error);
}

// --- the name list

QStringList ProjectStore::getProjectNames() {
  const QVariant v = SettingsStore::getStoredValue(kNamesKey);
  // QSettings reads a one-entry list back as a plain string.
  if (v.typeId() == QMetaType::QString) return {v.toString()};
  return v.toStringList();
}

bool ProjectStore::setProjectNames(const QStringList &names) {
  const Lock lock;
  return SettingsStore::setStoredValue(kNamesKey, names);
}

std::optional<QString> ProjectStore::getCurrentProjectTitle() {
  const QVariant v = SettingsStore::getStoredValue(kCurrentTitleKey);
  if (!v.isValid()) return std::nullopt;
  return v.toString();
}

bool ProjectStore::setCurrentProjectTitle(const QString &name) {
  return SettingsStore::setStoredValue(kCurrentTitleKey, name);
}

void ProjectStore::putNameFirst(const QString &name) {
  const Lock lock;
  QStringList names = getProjectNames();
  names.removeAll(name);
  names.prepend(name);
  setProjectNames(names);
}

bool ProjectStore::removeName(const QString &name) {
  const Lock lock;
  QStringList names = getProjectNames();
  const qsizetype at = names.indexOf(name);
  if (at < 0) return false;
  names.removeAt(at);
  setProjectNames(names);
  return true;
}

bool ProjectStore::saveNamed(const QString &name, const ProjectWork &work, QString *error,
                             const Progress &progress) {
  return save(name, work, true, error, progress);
}

std::optional<ProjectContents> ProjectStore::openNamed(const QString &name, QString *error,
                                                       const Progress &progress) {
  return load(name, true, error, progress);
}

bool ProjectStore::deleteNamed(const QString &name, QString *error) {
  return remove(name, true, error);
}
