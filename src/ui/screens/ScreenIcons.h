#pragma once
// Small line icons the screens draw themselves (no image files): a trash can
// and a save mark, white on transparent at any size.
#include <QIcon>

namespace screens {

QIcon trashcanIcon();
QIcon saveIcon();

}  // namespace screens
