#pragma once
// What a list parameter offers besides its row's own controls, from a "⋯"
// menu on the row: "Place on Beats…" (the values' markers on the song's beats
// from the playhead) and, for text lists, "Import Lyrics…" and "Export as
// Subtitles…". Every change goes out as the panel's edit: one undo step.
#include <QString>

#include "parameters/Lyrics.h"

class ParametersPanel;
class ParameterRow;
class QWidget;

namespace ListActions {

// Gives a list row whose values can be placed in time its "⋯" menu.
void attach(ParameterRow *row, ParametersPanel *panel);

struct Outcome {
  bool changed = false;
  QString message;  // what happened, for the user; empty when all went as asked
};

// Moves the markers of values 0, 1, ... onto every `every` beats (or bars),
// from the first one at or after the playhead. Values for which the song has
// no beat left keep their places.
Outcome placeOnBeats(ParametersPanel *panel, int index, int every, bool bars);
// Lyrics from a file into text list `index`; the lines that do not fit go to
// text list `restIndex` (-1: they are left out). A malformed file changes
// nothing and says which line is wrong.
Outcome importLyrics(ParametersPanel *panel, int index, const QString &path, int restIndex = -1);
Outcome exportSubtitles(ParametersPanel *panel, int index, const QString &path);

// The same, asking the user (a small dialog, file dialogs, the second list).
void askPlaceOnBeats(ParametersPanel *panel, int index);
void askImportLyrics(ParametersPanel *panel, int index);
void askExportSubtitles(ParametersPanel *panel, int index);

}  // namespace ListActions
