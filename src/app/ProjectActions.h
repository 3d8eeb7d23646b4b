#pragma once
// The project operations on the controller's work: saving takes the current
// theme, its values and pictures; loading brings the project's files back
// (ProjectStore) and then switches the theme, the settings and the song.
#include "app/ProjectDelegate.h"

class Controller;

class ProjectActions : public ProjectDelegate {
 public:
  explicit ProjectActions(Controller *controller) : controller_(controller) {}

  // Refused (false) while a movie is exported or before the first song.
  bool loadProject(const QString &name) override;
  bool saveProjectAs(const QString &name) override;
  bool deleteProject(const QString &name) override;

 private:
  Controller *controller_;
};
