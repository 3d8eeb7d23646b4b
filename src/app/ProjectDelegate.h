#pragma once
// What the projects screen asks of the application: the project folders are
// written, read and removed by whoever knows the current work.
#include <QString>

class ProjectDelegate {
 public:
  virtual ~ProjectDelegate() = default;
  // Each returns whether the project operation succeeded.
  virtual bool loadProject(const QString &name) = 0;
  virtual bool saveProjectAs(const QString &name) = 0;
  virtual bool deleteProject(const QString &name) = 0;
};
