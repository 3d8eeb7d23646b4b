#pragma once
// One look for every window of the application: the Fusion style with a dark
// palette, set application-wide so that file dialogs, message boxes and the
// colour dialog read as clearly as the editor's own panels.

namespace widgets {

void applyDesktopLook();

}  // namespace widgets
