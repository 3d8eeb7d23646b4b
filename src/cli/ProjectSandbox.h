#pragma once
// `--project NAME` of the frame and render commands: a saved project is
// drawn with its own song, theme, values, pictures and settings while the
// working files and settings stay untouched.
//
// The project's pictures and its settings go into a private writable folder
// that lives until the process ends (QUORREL_HOME points at it from then on);
// the options are then rewritten to the project's "state.dict" and song.
#include <QString>

#include "cli/ThemeSetup.h"

namespace cli {

// Does nothing without options->projectName. Otherwise fills in statePath,
// songPath (unless a song was given: it then replaces the project's) and,
// when empty, outPath (the real writable folder's default movie) and moves
// the process to the private folder. Returns 0, or the exit status with
// *error: 2 when --project is combined with --state or --theme, 1 when the
// project cannot be read.
int openProject(SongThemeOptions *options, QString *error);

}  // namespace cli
