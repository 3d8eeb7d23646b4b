#pragma once
// The export the user chose last in the window (its target and frame rate),
// kept in the settings store so the export dialog opens on it and the
// preview shows its shape.
//
// "exportTarget" holds the target's name and "exportFramesPerSecond" 30 or
// 60. Without a stored target a new user starts on the MP4 "youtube" target;
// a settings file that already holds an export quality (someone who exported
// before targets existed) keeps the QuickTime master it made until then.
#include <QString>

#include "export/ExportTarget.h"

struct ExportChoice {
  QString target;
  int framesPerSecond = 30;

  // The chosen target (a stored name this build does not know reads as the
  // default) and the frame rate as an override.
  ExportTarget exportTarget() const;
  TargetOverrides overrides() const;

  static ExportChoice load();
  // Writes through at once; false when the store could not be written.
  bool save() const;
};
