#pragma once
// What the projects screen asks of the application: the project folders are
// written, read and removed by whoever knows the current work.
#include <QString>
#include <functional>

class ProjectDelegate {
 public:
  virtual ~ProjectDelegate() = default;
  // Each returns whether the project operation succeeded.
  virtual bool loadProject(const QString &name) = 0;
  virtual bool saveProjectAs(const QString &name) = 0;
  virtual bool deleteProject(const QString &name) = 0;
  // The same for a screen that must stay responsive: `done` hears the
  // outcome on the caller's thread once the operation has ended (by default
  // at once, through the forms above).
  virtual void startLoadProject(const QString &name, std::function<void(bool)> done) {
    done(loadProject(name));
  }
  virtual void startSaveProjectAs(const QString &name, std::function<void(bool)> done) {
    done(saveProjectAs(name));
  }
};
