#pragma once
// The project operations on the controller's work: saving takes the current
// theme, its values and pictures; loading brings the project's files back
// (ProjectStore) and then switches the theme, the settings and the song.
//
// The window runs them off its thread (startSave, startLoad): the files are
// copied on a worker thread while the event loop goes on, progress and the
// outcome come as signals. Meanwhile the controller refuses every change of
// the work (edits, undo, themes, songs, exports, other screens) and puts the
// working state's save off until the operation has ended; a second project
// operation is refused too. The blocking forms (loadProject, saveProjectAs)
// do the same steps on the calling thread.
//
// It also knows the open project: the one the work was last saved as or
// loaded from, and whether the work has changed since (the window shows it as
// the title's modified mark and asks before such changes could be lost). Both
// are kept in the settings store, so they hold across launches.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/ProjectDelegate.h"
#include "persistence/ProjectStore.h"
#include "themes/framework/ThemeBase.h"

class Controller;
class QThread;

class ProjectActions : public QObject, public ProjectDelegate {
  Q_OBJECT

 public:
  explicit ProjectActions(Controller *controller, QObject *parent = nullptr);
  // Waits for a running operation: a save is never cut short.
  ~ProjectActions() override;

  // Refused (false) while a movie is exported, while another project
  // operation runs, or before the first song.
  bool loadProject(const QString &name) override;
  bool saveProjectAs(const QString &name) override;
  bool deleteProject(const QString &name) override;

  // The same on a worker thread. True when started: projectSaved or
  // projectLoaded follows (after projectWorkStarted and projectProgress).
  // False, with no signal, when refused as above.
  bool startSave(const QString &name);
  bool startLoad(const QString &name);
  void startLoadProject(const QString &name, std::function<void(bool)> done) override;
  void startSaveProjectAs(const QString &name, std::function<void(bool)> done) override;
  // Whether a project operation runs on the worker thread.
  bool isBusy() const { return worker_ != nullptr; }

  // The open project's name ("" when none).
  QString openProject() const { return open_; }
  // Whether the work changed since the open project was saved or loaded.
  bool hasUnsavedChanges() const { return !open_.isEmpty() && modified_; }
  // Saves the work into the open project and puts it first in the list.
  bool saveOpenProject();
  // The same on the worker thread; `done` hears whether it was saved
  // (false at once when refused).
  void startSaveOpenProject(std::function<void(bool)> done);

 signals:
  // The open project or its modified mark changed.
  void openProjectChanged();
  // A project operation began on the worker thread: what to show the user
  // ("Saving project...", "Opening project...").
  void projectWorkStarted(const QString &description);
  // How far it is, 0 ... 1.
  void projectProgress(double fraction);
  // It has ended (just before projectSaved or projectLoaded).
  void projectWorkEnded();
  void projectSaved(const QString &name, bool saved);
  void projectLoaded(const QString &name, bool loaded);

 private:
  // Starts an operation with `start` and tells `done` its outcome from the
  // `ended` signal.
  template <typename Ended, typename Start>
  void startThenTell(Ended ended, Start start, std::function<void(bool)> done);

  void workChanged();
  void setOpen(const QString &name, bool modified);
  // What a save keeps of the work now; none when refused.
  std::optional<ProjectWork> workToSave() const;
  bool saveEnded(const QString &name, bool saved, const QString &error);
  // Sets the theme on screen aside before the project's files arrive; false
  // when refused.
  bool loadBegins();
  // `made`: the project's theme when it was made beside the load.
  bool loadEnded(const QString &name, const std::optional<ProjectContents> &project, const QString &error,
                 ThemePtr made = nullptr);
  // Runs `work` on a worker thread, then `then` on this thread.
  void runOnWorker(const QString &description, std::function<void(const ProjectStore::Progress &)> work,
                   std::function<void()> then);

  Controller *controller_;
  QString open_;
  bool modified_ = false;
  // A load is switching theme, settings and song: those are no edits.
  bool applying_ = false;
  QThread *worker_ = nullptr;
};
