#pragma once
// What an editor row tells the panel that holds it, one call per event.
#include <optional>

#include "parameters/ThemeParameter.h"

class ParameterViewDelegate {
 public:
  virtual ~ParameterViewDelegate() = default;
  // A value was edited; for list edits the row has already written the list
  // and sends the parameter's own value again.
  virtual void parameterValueChanged(const std::optional<Value> &value, int index) = 0;
  // A text field starts / stops being edited.
  virtual void keyboardWillPresent() = 0;
  virtual void keyboardWillDismiss() = 0;
  virtual void showParameterValuelistTimelineEditor(const ThemeParameterPtr &parameter) = 0;
  virtual void heightIsChanged(const ThemeParameterPtr &parameter) = 0;
  // An edit that goes on over several value messages (a slider held down, a
  // colour dialog left open) begins and ends; the panel makes one undo step
  // of it.
  virtual void continuousEditBegan(int /*index*/) {}
  virtual void continuousEditEnded(int /*index*/) {}
  // The row is about to write, rename or delete picture files of the
  // parameter; the value message that follows ends the change, or, when the
  // change does not happen after all, pictureFilesChangeAbandoned (the panel
  // then puts the files back as they were).
  virtual void pictureFilesWillChange(int /*index*/) {}
  virtual void pictureFilesChangeAbandoned(int /*index*/) {}
};
