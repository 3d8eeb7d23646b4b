#pragma once
// Saved copies of the user's work under a name. Each lives in its own folder
// below "projects" in the writable folder; a name list keeps their order.
//
// Inside a folder: "state.dict" (theme id, parameter data and settings as a
// property list), the imported song as "audio.wav" if there is one, and
// copies of the theme's pictures that live in the writable folder, each with
// its square companion ("<name>.quad") when there is one.
//
// Nothing here can cost the user work:
//  - saving builds the new version in a fresh folder beside the projects and
//    swaps it in only once it is complete, so a failed save leaves the older
//    version of that project as it was;
//  - loading first copies the whole project into a staging folder (which
//    proves the folder is there, "state.dict" reads and every file copies)
//    and only then exchanges the working files, undoing the exchange if it
//    fails half-way, so a failed load leaves the current work as it was.
//
// A project name is one folder name: empty names, names with a "/" and the
// names "." and ".." are refused by every operation (false, nothing touched).
//
// QtCore only, so the command line uses it as the desktop application does.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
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

  // Whether the name can be a project's folder name.
  static bool isUsableName(const QString &name);
  // The writable folder's "projects/" folder.
  static QString getProjectsPath();
  // getProjectsPath() + name + "/"; empty for an unusable name.
  static QString getProjectPath(const QString &name);

  // Snapshots the working files and `work` under `name`; true only once the
  // whole folder, "state.dict" included, is in place.
  static bool saveProjectAs(const QString &name, const ProjectWork &work, QString *error = nullptr);

  // Brings the project's files back into the writable folder in place of the
  // working files (the song, "state.dict", the pictures and their companions
  // and blurred copies; movies, other files and folders stay) and applies its
  // settings. On success the caller switches to the returned theme and
  // parameters, and to the song "audio.wav" when the project has one.
  // Logs "Folder doesn't exist" for a missing project and "File load err"
  // when its files cannot be brought back; the working files are then as
  // they were.
  static std::optional<ProjectContents> loadProject(const QString &name, QString *error = nullptr);

  // Removes the project folder. True when it existed and was removed.
  static bool deleteProject(const QString &name);

  // The project as stored; none with *error when its folder or "state.dict"
  // cannot be read.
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
  static bool saveNamed(const QString &name, const ProjectWork &work, QString *error = nullptr);
  // Loads the project; once it is loaded its name becomes the current title.
  static std::optional<ProjectContents> openNamed(const QString &name, QString *error = nullptr);
  // Takes the name off the list and removes its folder; whether a folder was
  // removed.
  static bool deleteNamed(const QString &name);
};
