#pragma once
// Icons from the application's generated resource folder.
#include <QIcon>
#include <QString>

// The icon made from "<name>.png" in the resource folder; a null icon when the
// resource is missing (buttons then show their text alone).
QIcon resourceIcon(const QString &name);
