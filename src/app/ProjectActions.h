#pragma once
// The project operations on the controller's work: saving takes the current
// theme, its values and pictures; loading brings the project's files back
// (ProjectStore) and then switches the theme, the settings and the song.
//
// It also knows the open project: the one the work was last saved as or
// loaded from, and whether the work has changed since (the window shows it as
// the title's modified mark and asks before such changes could be lost). Both
// are kept in the settings store, so they hold across launches.
#include <QObject>
#include <QString>

#include "app/ProjectDelegate.h"

class Controller;

class ProjectActions : public QObject, public ProjectDelegate {
  Q_OBJECT

 public:
  explicit ProjectActions(Controller *controller, QObject *parent = nullptr);

  // Refused (false) while a movie is exported or before the first song.
  bool loadProject(const QString &name) override;
  bool saveProjectAs(const QString &name) override;
  bool deleteProject(const QString &name) override;

  // The open project's name ("" when none).
  QString openProject() const { return open_; }
  // Whether the work changed since the open project was saved or loaded.
  bool hasUnsavedChanges() const { return !open_.isEmpty() && modified_; }
  // Saves the work into the open project and puts it first in the list.
  bool saveOpenProject();

 signals:
  // The open project or its modified mark changed.
  void openProjectChanged();
  // The work was saved as project `name`.
  void projectSaved(const QString &name);

 private:
  void workChanged();
  void setOpen(const QString &name, bool modified);

  Controller *controller_;
  QString open_;
  bool modified_ = false;
  // A load is switching theme, settings and song: those are no edits.
  bool applying_ = false;
};
