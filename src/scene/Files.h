#pragma once
// Small file helpers shared by the layers that name files: the writable
// folder, the themes' pictures, the exporter and the front ends.
#include <QString>

// The full path of `name` inside `folder` (which ends in "/"), or an empty
// string when there is no folder or the name would leave it (absolute
// paths, ".." components that climb out; a warning is logged then).
QString fileInFolder(const QString &folder, const QString &name);

// Whether both paths name one existing file (the same device and inode, so
// links and different spellings of one file count as the same).
bool sameFile(const QString &a, const QString &b);
