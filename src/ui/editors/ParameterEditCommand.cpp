/*
 * Records a parameter edit as copies of the record before and after, which a restore callback
 * writes back. Commands with the same nonzero session and the same index merge into one undo step.
 * sameValues compares two records field by field.
 */
#include "ui/editors/ParameterEditCommand.h"

ParameterEditCommand::ParameterEditCommand(int index, ThemeParameter before, ThemeParameter after,
                                           int session, Restore restore)
    : index_(index),
      before_(std::move(before)),
      after_(std::move(after)),
      session_(session),
      restore_(std::move(restore)) {
  setText(QStringLiteral("Edit %1").arg(after_.parameterName));
}

void ParameterEditCommand::undo() {
  restore_(index_, before_);
  // Clearing the flag makes the next redo really write the after record again.
  applied_ = false;
}

void ParameterEditCommand::redo() {
  // The first redo comes from the push itself: the change is already made.
  if (applied_) return;
  restore_(index_, after_);
  applied_ = true;
}

bool ParameterEditCommand::mergeWith(const QUndoCommand *other) {
  auto *next = dynamic_cast<const ParameterEditCommand *>(other);
  // Session 0 never merges, so separate discrete edits stay separate undo steps.
  if (!next || session_ == 0 || next->session_ != session_ || next->index_ != index_) return false;
  // Keeping this command's before_ and taking the newer after_ makes the merged step span the
  // whole continuous edit.
  after_ = next->after_;
  return true;
}

bool sameValues(const ThemeParameter &a, const ThemeParameter &b) {
  auto sameColour = [](const std::optional<Colour> &x, const std::optional<Colour> &y) {
    if (x.has_value() != y.has_value()) return false;
    return !x || (x->r == y->r && x->g == y->g && x->b == y->b && x->a == y->a);
  };
  return a.valueString == b.valueString && a.valueNumber == b.valueNumber && a.min == b.min &&
         a.max == b.max && sameColour(a.colour, b.colour) && a.valueList == b.valueList &&
         a.timeline == b.timeline;
}
