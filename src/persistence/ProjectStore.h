#pragma once
// Saved copies of the user's work under a name. Each lives in its own folder
// below "projects" in the writable folder; a name list keeps their order.
//
// Inside a folder: "state.dict" (theme id, parameter data and settings as a
// property list), the imported song as "audio.wav" if there is one, and
// copies of the theme's pictures that live in the writable folder, each with
// its square companion ("<name>.quad") when there is one.
//
// Nothing here can cost the user work, even when the process is killed at
// any moment:
//  - every operation holds the store's lock (a lock file in the writable
//    folder), so saves, loads, deletes and changes of the name list in
//    several processes happen one after the other;
//  - a project is checked completely before anything is touched: regular
//    files only (no links, FIFOs or devices), a readable "state.dict" with a
//    theme number of a real theme, a song that decodes;
//  - saving builds the new version in a fresh folder beside the projects and
//    exchanges it with the old one in one step (renameat2 RENAME_EXCHANGE);
//  - loading copies the project into a staging folder, then writes a journal
//    that names every file to put in place and the working state and
//    settings to write, and only then moves files; deleting first moves the
//    folder aside. An operation killed after its journal was written is
//    completed by the next one (or by recover() at start), one killed before
//    leaves everything as it was; either way leftover folders are removed;
//  - a load replaces only the working files the project brings (and the
//    working song when the project has none): the movie and every other file
//    in the writable folder stay.
//
// A project name is one folder name: empty names, names with a "/" and the
// names "." and ".." are refused by every operation (false, nothing touched).
//
// QtCore only, so the command line uses it as the desktop application does.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// What a project keeps of the current work.
struct ProjectWork {
  int themeId = 0;
  QByteArray parameters;   // the theme's parameter array data
  QStringList imageNames;  // the theme's pictures (ThemeBase::getImageList)
};

// A saved project as it is on disk, read without touching the working files.
struct ProjectContents {
  QString folder;  // the project folder, ending in "/"
  int themeId = 0;
  std::optional<QByteArray> parameters;
  std::optional<QVariantMap> settings;  // the settings dictionary, when stored
  QString songPath;                     // the project's "audio.wav", or empty (demo song)
};

class ProjectStore {
 public:
  ProjectStore() = delete;

  // Hears how far a save or a load is (0 ... 1, by the bytes of the files
  // copied), on the thread that runs it. Saves and loads may run on any
  // thread; the store's lock keeps them one after the other.
  using Progress = std::function<void(double)>;

  // The store's lock, held while alive (re-entrant within the process).
  class Lock {
   public:
    Lock();
    ~Lock();
    Q_DISABLE_COPY(Lock)
  };

  // Completes or undoes an operation a killed process left half done and
  // removes the folders and temporary files such a process left behind. Run
  // by every operation; the programs also run it at start.
  static void recover();

  // How many themes there are (themes 0 ... n-1), asked when a project's
  // theme number is checked. The front ends install the theme registry's
  // count; until one is installed any whole number from 0 is accepted.
  static void setThemeCount(std::function<int()> count);

  // Whether the name can be a project's folder name.
  static bool isUsableName(const QString &name);
  // The writable folder's "projects/" folder.
  static QString getProjectsPath();
  // getProjectsPath() + name + "/"; empty for an unusable name.
  static QString getProjectPath(const QString &name);

  // Snapshots the working files and `work` under `name`; true only once the
  // whole folder, "state.dict" included, is in place.
  static bool saveProjectAs(const QString &name, const ProjectWork &work, QString *error = nullptr,
                            const Progress &progress = {});

  // Brings the project's files into the writable folder in place of the
  // working files (the song, "state.dict", the pictures and their companions
  // and blurred copies; movies, other files and folders stay), writes its
  // theme and parameters as the working state and applies its settings, all
  // in one step. On success the caller switches to the returned theme and
  // parameters, and to the song "audio.wav" when the project has one.
  // Logs "Folder doesn't exist" for a missing project and "File load err"
  // when its files cannot be brought back; the working files are then as
  // they were.
  static std::optional<ProjectContents> loadProject(const QString &name, QString *error = nullptr,
                                                    const Progress &progress = {});

  // Removes the project folder. True when it existed and was removed.
  static bool deleteProject(const QString &name, QString *error = nullptr);

  // The project as stored, checked completely (see above); none with *error
  // when it cannot be used.
  static std::optional<ProjectContents> readProject(const QString &name, QString *error = nullptr);

  // --- The name list: "projects" (newest first, no duplicates) and
  // "currentProjectTitle" (the project saved or loaded last).
  static QStringList getProjectNames();
  static bool setProjectNames(const QStringList &names);
  // The stored current title, or none.
  static std::optional<QString> getCurrentProjectTitle();
  static bool setCurrentProjectTitle(const QString &name);
  // Puts the name at the front of the list (dropping an older entry of it).
  static void putNameFirst(const QString &name);
  // Removes the first entry equal to the name; whether there was one.
  static bool removeName(const QString &name);

  // --- What the projects screen and `quorrel project` do.
  // Saves the project; once it is saved the name goes to the front of the
  // list and becomes the current title. A failed save changes neither (an
  // older version of the project stays listed and intact).
  static bool saveNamed(const QString &name, const ProjectWork &work, QString *error = nullptr,
                        const Progress &progress = {});
  // Loads the project; once it is loaded its name becomes the current title.
  static std::optional<ProjectContents> openNamed(const QString &name, QString *error = nullptr,
                                                  const Progress &progress = {});
  // Removes the project's folder and takes the name off the list; whether a
  // folder was removed. A name without a folder is taken off the list; a
  // folder that cannot be removed keeps its name.
  static bool deleteNamed(const QString &name, QString *error = nullptr);
};
