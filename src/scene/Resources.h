#pragma once
// Where the application's own resources (demo song, theme pictures, icons)
// live. Looked up, in order, in:
//   1. $QUORREL_RESOURCES (tests and scripted use),
//   2. <folder of the executable>/resources (the build tree),
//   3. <folder of the executable>/../share/quorrel/resources (an installed copy),
//   4. the build tree's resource folder known at compile time.
#include <QString>

namespace scene {

// The resource folder, ending in "/", or an empty string when none exists.
QString resourceFolder();

// Full path of the resource with exactly this file name, or an empty string
// when there is no such resource. Names containing a path separator or ".."
// are refused.
QString resourcePath(const QString &name);

}  // namespace scene
