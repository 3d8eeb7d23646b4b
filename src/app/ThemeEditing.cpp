#include "app/ThemeEditing.h"

#include <QMetaObject>
#include <QtDebug>

#include "app/PictureFiles.h"
#include "themes/framework/ImageStore.h"

namespace {

int listSize(const ThemeParameter &p) {
  return p.valueList ? static_cast<int>(p.valueList->size()) : 0;
}

// Lays the given positions over the first slots; the later slots keep theirs.
void setPositions(ThemeParameter &p, const std::vector<double> &positions) {
  std::vector<double> timeline = p.timeline.value_or(std::vector<double>{});
  if (timeline.size() < positions.size()) timeline.resize(positions.size(), 1.0);
  std::copy(positions.begin(), positions.end(), timeline.begin());
  p.timeline = std::move(timeline);
}

}  // namespace

// One undoable change of a parameter: the record, and for picture edits the
// picture files, before and after.
class ThemeEditing::Step : public QUndoCommand {
 public:
  struct Side {
    ThemeParameter record;
    std::shared_ptr<PictureFiles> files;
  };
  Step(ThemeEditing *editing, int index, Side before, Side after, int session)
      : editing_(editing),
        index_(index),
        before_(std::move(before)),
        after_(std::move(after)),
        session_(session) {
    setText((before_.files ? QStringLiteral("Change pictures of %1") : QStringLiteral("Edit %1"))
                .arg(after_.record.parameterName));
  }

  void undo() override {
    put(before_, after_);
    applied_ = false;
  }
  void redo() override {
    // The first redo comes from the push itself: the change is already made.
    if (applied_) return;
    put(after_, before_);
    applied_ = true;
  }
  int id() const override { return 0x5141; }
  bool mergeWith(const QUndoCommand *other) override {
    auto *next = dynamic_cast<const Step *>(other);
    if (!next || before_.files || next->before_.files || session_ == 0 || next->session_ != session_ ||
        next->index_ != index_)
      return false;
    after_ = next->after_;
    // A continuous edit that ends where it began (a colour dialog
    // cancelled) leaves no step: the stack drops an obsolete command.
    if (sameValues(before_.record, after_.record)) setObsolete(true);
    return true;
  }

 private:
  void put(const Side &target, const Side &current) {
    if (!target.files) {
      editing_->putBack(index_, target.record, false);
      return;
    }
    QString error;
    if (editing_->putBackPictures(index_, target.record, *target.files, *current.files, &error)) return;
    // Nothing changed; the step leaves the history (the stack drops an
    // obsolete command once its undo or redo returns).
    setObsolete(true);
    editing_->stepFailed(error);
  }

  ThemeEditing *editing_;
  int index_;
  Side before_, after_;
  int session_;  // 0: not part of a continuous edit
  bool applied_ = true;
};

ThemeEditing::ThemeEditing(QObject *parent) : QObject(parent), undoStack_(new QUndoStack(this)) {
  undoStack_->setUndoLimit(kUndoLimit);
}

ThemeEditing::~ThemeEditing() {
  // The steps (and the files they keep) go before the parameters they name.
  undoStack_->clear();
}

void ThemeEditing::setParameters(std::shared_ptr<ParameterProvider> parameters) {
  undoStack_->clear();
  followParameters(std::move(parameters));
}

void ThemeEditing::followParameters(std::shared_ptr<ParameterProvider> parameters) {
  session_ = 0;
  sessionIndex_ = -1;
  parameters_ = std::move(parameters);
}

void ThemeEditing::beginContinuousEdit(int index) {
  session_ = ++nextSession_;
  sessionIndex_ = index;
}

void ThemeEditing::endContinuousEdit(int index) {
  if (index == sessionIndex_) session_ = 0;
}

void ThemeEditing::push(int index, ThemeParameter before, ThemeParameter after,
                        std::shared_ptr<PictureFiles> filesBefore, std::shared_ptr<PictureFiles> filesAfter) {
  const int session = session_ != 0 && sessionIndex_ == index ? session_ : 0;
  undoStack_->push(new Step(this, index, {std::move(before), std::move(filesBefore)},
                            {std::move(after), std::move(filesAfter)}, session));
}

bool ThemeEditing::apply(const ParameterEdit &edit, QString *error) {
  auto fail = [&](const QString &why) {
    if (error) *error = why;
    return false;
  };
  ThemeParameterPtr p = parameters_ ? parameters_->getParameterWithIndex(edit.index) : nullptr;
  if (!p) return fail(QStringLiteral("There is no parameter %1.").arg(edit.index));
  using Kind = ParameterEdit::Kind;
  if (edit.kind == Kind::Picture || edit.kind == Kind::RemovePicture) return applyPicture(edit, p, error);

  ThemeParameter before = *p;
  switch (edit.kind) {
    case Kind::Value:
      parameters_->setParameterValue(edit.value, edit.index);
      break;
    case Kind::ListValue:
      if (!edit.value || edit.slot < 0 || edit.slot >= listSize(*p))
        return fail(
            QStringLiteral("There is no value %1 in \"%2\".").arg(edit.slot + 1).arg(p->parameterName));
      (*p->valueList)[edit.slot] = *edit.value;
      p->holdToRange();
      themeTakes(p);
      break;
    case Kind::List:
      p->valueList = edit.list;
      if (edit.timeline) setPositions(*p, *edit.timeline);
      p->holdToRange();
      themeTakes(p);
      break;
    case Kind::Timeline:
      // Themes read the positions at every frame: nothing to tell them.
      if (edit.timeline) setPositions(*p, *edit.timeline);
      p->holdToRange();
      break;
    default:
      break;
  }
  if (sameValues(before, *p)) return true;
  push(edit.index, std::move(before), *p);
  emit parameterChanged(edit.index, false);
  return true;
}

bool ThemeEditing::applyPicture(const ParameterEdit &edit, const ThemeParameterPtr &p, QString *error) {
  auto fail = [&](const QString &why) {
    if (error) *error = why;
    return false;
  };
  const int n = listSize(*p);
  const bool removing = edit.kind == ParameterEdit::Kind::RemovePicture;
  if (removing ? (edit.slot < 0 || edit.slot >= n)
               : (edit.slot > n || (edit.slot == n && n >= p->maxListItems)))
    return fail(QStringLiteral("There is no place %1 for a picture in \"%2\".")
                    .arg(edit.slot + 1)
                    .arg(p->parameterName));

  // The files as they are now, for the undo step.
  QString why;
  std::shared_ptr<PictureFiles> filesBefore = PictureFiles::take(*p, &why);
  if (!filesBefore)
    qWarning("The picture change of \"%s\" cannot be undone: %s", qPrintable(p->parameterName),
             qPrintable(why));
  ThemeParameter before = *p;

  if (removing) {
    removeImageListSlot(*p, edit.slot);
    themeTakes(p);
  } else {
    // The picture as the parameter wants it, and its square companion (unless
    // the picture is itself square: writing it again would replace it with an
    // unscaled copy).
    const QString name =
        saveImageWithAR(edit.picture, p->aspectRatio.value_or(-1), p->index, edit.slot, &why);
    const bool square = name == imageFileName(p->index, edit.slot, true);
    if (name.isEmpty() ||
        (!square && saveImageWithAR(edit.picture, 1, p->index, edit.slot, &why).isEmpty())) {
      // Whatever was written goes again.
      if (filesBefore) filesBefore->restore(*filesBefore, nullptr);
      return fail(QStringLiteral("The picture could not be stored: %1").arg(why));
    }
    if (edit.slot < 0) {
      parameters_->setParameterValue(Value::fromString(name), p->index);
    } else {
      if (edit.slot < n)
        (*p->valueList)[edit.slot] = Value::fromString(name);
      else
        p->valueList = [&] {
          auto list = p->valueList.value_or(std::vector<Value>{});
          list.push_back(Value::fromString(name));
          return list;
        }();
      themeTakes(p);
    }
  }

  std::shared_ptr<PictureFiles> filesAfter = filesBefore ? PictureFiles::take(*p, &why) : nullptr;
  if (filesAfter) {
    push(edit.index, std::move(before), *p, std::move(filesBefore), std::move(filesAfter));
  } else {
    // Earlier steps of this parameter would name files that are gone.
    qWarning("Undo history cleared: %s",
             qPrintable(why.isEmpty() ? QStringLiteral("the pictures could not be kept") : why));
    undoStack_->clear();
  }
  emit parameterChanged(edit.index, true);
  return true;
}

void ThemeEditing::themeTakes(const ThemeParameterPtr &p) {
  std::optional<Value> own;
  switch (p->type) {
    case ParameterTypeString:
    case ParameterTypeImage:
      // None is a value here: it clears the text or picture.
      if (p->valueString) own = Value::fromString(*p->valueString);
      parameters_->setParameterValue(own, p->index);
      return;
    case ParameterTypeFont:
      if (p->valueString) own = Value::fromString(*p->valueString);
      break;
    case ParameterTypeColour:
      if (p->colour) own = Value::fromColour(*p->colour);
      break;
    default:
      own = p->valueNumber;
      break;
  }
  if (own) parameters_->setParameterValue(own, p->index);
}

void ThemeEditing::putBack(int index, const ThemeParameter &record, bool picturesChanged) {
  ThemeParameterPtr p = parameters_ ? parameters_->getParameterWithIndex(index) : nullptr;
  if (!p) return;
  const bool namesChanged = p->valueString != record.valueString || p->valueList != record.valueList;
  *p = record;
  // The theme reloads its pictures (and their blurred copies) only when they
  // changed: a timeline alone needs no reload.
  if (p->type != ParameterTypeImage || namesChanged || picturesChanged) themeTakes(p);
  emit parameterChanged(index, picturesChanged);
}

bool ThemeEditing::putBackPictures(int index, const ThemeParameter &record, const PictureFiles &files,
                                   const PictureFiles &current, QString *error) {
  if (!parameters_ || !parameters_->getParameterWithIndex(index)) {
    if (error) *error = QStringLiteral("the parameter is gone");
    return false;
  }
  bool touched = false;
  if (!files.restore(current, error, &touched)) {
    // Back to the files the record names now.
    if (touched) current.restore(files, nullptr);
    return false;
  }
  putBack(index, record, true);
  return true;
}

void ThemeEditing::stepFailed(const QString &reason) {
  lastError_ = QStringLiteral("The pictures could not be put back: %1").arg(reason);
  qWarning("%s", qPrintable(lastError_));
  emit undoFailed(lastError_);
  // The stack drops the failed step when its undo returns; the steps around it
  // assumed the files it could not restore.
  QMetaObject::invokeMethod(
      this, [this] { undoStack_->clear(); }, Qt::QueuedConnection);
}

bool sameValues(const ThemeParameter &a, const ThemeParameter &b) {
  auto sameColour = [](const std::optional<Colour> &x, const std::optional<Colour> &y) {
    if (x.has_value() != y.has_value()) return false;
    return !x || (x->r == y->r && x->g == y->g && x->b == y->b && x->a == y->a);
  };
  return a.valueString == b.valueString && a.valueNumber == b.valueNumber && a.min == b.min &&
         a.max == b.max && a.aspectRatio == b.aspectRatio && a.cropInEditor == b.cropInEditor &&
         sameColour(a.colour, b.colour) && a.valueList == b.valueList && a.timeline == b.timeline;
}
