/*
 * Carries out project saves, loads and deletes for the controller and tracks the open project with
 * its modified mark. Each blocking form and its worker form share the same steps: workToSave or
 * loadBegins checks and prepares, ProjectStore does the file work, then saveEnded or loadEnded
 * applies the outcome and calls setOpen. The worker forms go through runOnWorker, whose finished
 * handler clears worker_ before the outcome signal is emitted, so isBusy is already false when
 * startThenTell's listener hears it. workChanged marks the open project modified on each
 * controller change, except while a load applies its theme, settings and song.
 */
#include "app/ProjectActions.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QtDebug>
#include <memory>

#include "app/Controller.h"
#include "persistence/SettingsStore.h"

namespace {

// The title of the project whose changes are not saved (absent when none).
const QString kUnsavedKey = QStringLiteral("unsavedProjectTitle");

}  // namespace

// Restores the open project only when its folder still exists.
ProjectActions::ProjectActions(Controller *controller, QObject *parent)
    : QObject(parent), controller_(controller) {
  // The project of the last launch is still open when it is still there.
  const QString title = ProjectStore::getCurrentProjectTitle().value_or(QString());
  if (!title.isEmpty() && QFileInfo(ProjectStore::getProjectPath(title)).isDir()) {
    // The project counts as modified only when the stored unsaved title names this same project; a
    // leftover key naming another project reads as saved.
    open_ = title;
    modified_ = SettingsStore::getStoredValue(kUnsavedKey).toString() == title;
  }
  connect(controller_, &Controller::workChanged, this, &ProjectActions::workChanged);
}

ProjectActions::~ProjectActions() {
  // Waits so the thread is not destroyed while running; busy is cleared here because the queued
  // finished handler gets no chance to run once this object is gone.
  if (worker_) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    controller_->setProjectBusy(false);
  }
}

void ProjectActions::setOpen(const QString &name, bool modified) {
  // Returns early when nothing changes, so openProjectChanged is emitted only on a real change.
  if (name == open_ && modified == modified_) return;
  open_ = name;
  modified_ = modified;
  // The key is stored only for a named, modified project; saving, loading or closing removes it.
  if (!name.isEmpty() && modified)
    SettingsStore::setStoredValue(kUnsavedKey, name);
  else
    SettingsStore::removeStoredValue(kUnsavedKey);
  emit openProjectChanged();
}

void ProjectActions::workChanged() {
  // With no open project there is nothing to mark modified.
  if (applying_ || open_.isEmpty()) return;
  setOpen(open_, true);
}

void ProjectActions::runOnWorker(const QString &description,
                                 std::function<void(const ProjectStore::Progress &)> work,
                                 std::function<void()> then) {
  // Stays busy until the finished handler clears it.
  controller_->setProjectBusy(true);
  // Progress is passed on through the event loop, only when it moved on by
  // a percent (a large song is copied in many pieces).
  auto reported = std::make_shared<int>(-1);
  // Runs on the worker thread; `reported` is shared because the callback is copied into the
  // thread. Example: fractions 0.501 then 0.509 both give 50, so only the first posts a signal.
  ProjectStore::Progress progress = [this, reported](double fraction) {
    const int percent = int(fraction * 100);
    if (percent == *reported) return;
    *reported = percent;
    QMetaObject::invokeMethod(
        this, [this, fraction] { emit projectProgress(fraction); }, Qt::QueuedConnection);
  };
  // `work` and `progress` move into the thread; `then` moves into the finished handler.
  worker_ = QThread::create([work = std::move(work), progress = std::move(progress)] { work(progress); });
  connect(worker_, &QThread::finished, this, [this, then = std::move(then)] {
    // deleteLater rather than delete, because this handler is running from the thread's own
    // signal.
    worker_->deleteLater();
    worker_ = nullptr;
    controller_->setProjectBusy(false);
    emit projectWorkEnded();
    then();
  });
  // Emitted before start, so it always precedes any projectProgress.
  emit projectWorkStarted(description);
  worker_->start();
}

// --- saving

std::optional<ProjectWork> ProjectActions::workToSave() const {
  ThemePtr theme = controller_->theme();
  // No save without a theme, during an export, or while another operation runs.
  if (!theme || controller_->isExporting() || isBusy()) return std::nullopt;
  ProjectWork work;
  work.themeId = controller_->currentThemeId();
  work.parameters = theme->serialize();
  work.imageNames = theme->getImageList();
  return work;
}

bool ProjectActions::saveEnded(const QString &name, bool saved, const QString &error) {
  // A failed save leaves the open project and its modified mark as they were.
  if (!saved) {
    qWarning("The project %s was not saved: %s", qUtf8Printable(name), qUtf8Printable(error));
    return false;
  }
  setOpen(name, false);
  return true;
}

bool ProjectActions::saveProjectAs(const QString &name) {
  const std::optional<ProjectWork> work = workToSave();
  if (!work) return false;
  QString error;
  return saveEnded(name, ProjectStore::saveProjectAs(name, *work, &error), error);
}

template <typename Ended, typename Start>
void ProjectActions::startThenTell(Ended ended, Start start, std::function<void(bool)> done) {
  // Listening before the start: `done` hears the outcome once, or false at
  // once when the operation does not begin.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(this, ended, this, [connection, done](const QString &, bool ok) {
    disconnect(*connection);
    done(ok);
  });
  // A refused start never emits, so `done` is told false synchronously.
  if (!start()) {
    disconnect(*connection);
    done(false);
  }
}

bool ProjectActions::startSave(const QString &name) {
  std::optional<ProjectWork> work = workToSave();
  if (!work) return false;
  struct Outcome {
    bool saved = false;
    QString error;
  };
  // Shared between both lambdas: the worker fills it in, and `then` reads it only after the thread
  // has finished.
  auto outcome = std::make_shared<Outcome>();
  runOnWorker(
      QStringLiteral("Saving project..."),
      [name, work = std::move(*work), outcome](const ProjectStore::Progress &progress) {
        outcome->saved = ProjectStore::saveProjectAs(name, work, &outcome->error, progress);
      },
      [this, name, outcome] { emit projectSaved(name, saveEnded(name, outcome->saved, outcome->error)); });
  return true;
}

void ProjectActions::startSaveProjectAs(const QString &name, std::function<void(bool)> done) {
  // Capturing `name` by reference is enough because startThenTell calls `start` before returning.
  startThenTell(
      &ProjectActions::projectSaved, [this, &name] { return startSave(name); }, std::move(done));
}

bool ProjectActions::saveOpenProject() {
  const QString name = open_;
  // Unlike saveProjectAs, this also puts the project first and makes it the current title, so the
  // next launch reopens it.
  if (name.isEmpty() || !saveProjectAs(name)) return false;
  ProjectStore::putNameFirst(name);
  ProjectStore::setCurrentProjectTitle(name);
  return true;
}

void ProjectActions::startSaveOpenProject(std::function<void(bool)> done) {
  const QString name = open_;
  // No open project: `done` hears false at once.
  if (name.isEmpty()) return done(false);
  startSaveProjectAs(name, [name, done](bool saved) {
    if (saved) {
      ProjectStore::putNameFirst(name);
      ProjectStore::setCurrentProjectTitle(name);
    }
    done(saved);
  });
}

// --- loading

bool ProjectActions::loadBegins() {
  // Refused before the controller is initialised, during an export, or while busy.
  if (!controller_->isInitialised() || controller_->isExporting() || isBusy()) return false;
  // The theme on screen keeps its values and pictures aside, as after a
  // switch, before the project's files take their names.
  controller_->setThemeAside();
  return true;
}

bool ProjectActions::loadEnded(const QString &name, const std::optional<ProjectContents> &project,
                               const QString &error, ThemePtr made) {
  if (!project) {
    // Undoes the setThemeAside of loadBegins, so the theme on screen returns.
    controller_->bringThemeBack();
    qWarning("The project %s was not loaded: %s", qUtf8Printable(name), qUtf8Printable(error));
    return false;
  }
  // Keeps workChanged from marking the project modified during the switches below.
  applying_ = true;
  // A theme made on the worker is used as is; otherwise it is built here from the parameters, or
  // from none when the project has none.
  if (made)
    controller_->changeTheme(project->themeId, std::move(made));
  else
    controller_->changeTheme(project->themeId, project->parameters ? &*project->parameters : nullptr);
  controller_->settingsChanged();
  // The project's song, else the demo song it was saved with; a song that
  // already plays keeps playing.
  const QString song = project->songPath.isEmpty() ? Controller::demoSongPath() : project->songPath;
  // A project song is always changed to, even when it is the one playing; only a project without a
  // song leaves an already playing demo song alone.
  if (!project->songPath.isEmpty() || controller_->currentAudioPath() != song) controller_->changeSong(song);
  applying_ = false;
  // After applying_ is cleared, this resets the modified mark to false.
  setOpen(name, false);
  return true;
}

bool ProjectActions::loadProject(const QString &name) {
  if (!loadBegins()) return false;
  QString error;
  const std::optional<ProjectContents> project = ProjectStore::loadProject(name, &error);
  return loadEnded(name, project, error);
}

bool ProjectActions::startLoad(const QString &name) {
  if (!loadBegins()) return false;
  struct Outcome {
    std::optional<ProjectContents> project;
    QString error;
    ThemePtr theme;
  };
  auto outcome = std::make_shared<Outcome>();
  runOnWorker(
      QStringLiteral("Opening project..."),
      // The project's theme is made here too: preparing its pictures takes
      // long for large ones.
      [name, outcome, make = controller_->themeMaker()](const ProjectStore::Progress &progress) {
        outcome->project = ProjectStore::loadProject(name, &outcome->error, progress);
        if (outcome->project) {
          const std::optional<QByteArray> &parameters = outcome->project->parameters;
          QString ignored;
          // `make` was taken from the controller on the calling thread; on failure the theme stays
          // null and loadEnded builds the theme from the parameters instead.
          outcome->theme = make(outcome->project->themeId, parameters ? &*parameters : nullptr, &ignored);
        }
      },
      [this, name, outcome] {
        emit projectLoaded(name,
                           loadEnded(name, outcome->project, outcome->error, std::move(outcome->theme)));
      });
  return true;
}

void ProjectActions::startLoadProject(const QString &name, std::function<void(bool)> done) {
  startThenTell(
      &ProjectActions::projectLoaded, [this, &name] { return startLoad(name); }, std::move(done));
}

// --- deleting

bool ProjectActions::deleteProject(const QString &name) {
  // (It would wait for the store's lock, which the running operation holds.)
  if (isBusy()) return false;
  // Only a removed project that was open is closed; deleting another project leaves the open one
  // as it is.
  const bool removed = ProjectStore::deleteProject(name);
  // Nothing is left to save the work into.
  if (removed && name == open_) setOpen(QString(), false);
  return removed;
}
