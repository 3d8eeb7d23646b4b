/*
 * Looks up "<name>.png" through scene::resourcePath; an empty path gives a null icon.
 */
#include "ui/widgets/ResourceIcon.h"

#include "scene/Resources.h"

QIcon resourceIcon(const QString &name) {
  const QString path = scene::resourcePath(name + QStringLiteral(".png"));
  if (path.isEmpty()) return {};
  return QIcon(path);
}
