#pragma once
// One undoable change of a parameter record: the record as it was before and
// after. Edits made while one continuous edit lasts (a slider held, a colour
// dialog open) fold into one step.
#include <QUndoCommand>
#include <functional>

#include "parameters/ThemeParameter.h"

class ParameterEditCommand : public QUndoCommand {
 public:
  // restore(index, record) puts a record back into the theme.
  using Restore = std::function<void(int index, const ThemeParameter &record)>;
  ParameterEditCommand(int index, ThemeParameter before, ThemeParameter after, int session, Restore restore);

  void undo() override;
  void redo() override;
  int id() const override { return 0x5141; }
  bool mergeWith(const QUndoCommand *other) override;

  int parameterIndex() const { return index_; }

 private:
  int index_;
  ThemeParameter before_, after_;
  int session_;  // 0: not part of a continuous edit
  Restore restore_;
  bool applied_ = true;  // pushed after the change was made
};

// Whether two records hold the same values, list and timeline.
bool sameValues(const ThemeParameter &a, const ThemeParameter &b);
