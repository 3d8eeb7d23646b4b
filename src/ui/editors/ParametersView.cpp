/*
 * Builds the parameters panel: one editor row per parameter of the provider's theme, placed by
 * layoutPanel inside a scroll area, with a dotted separator when the layout asks for one. Rows
 * report edits through the delegate methods. Each edit reaches the provider first; then
 * recordChange compares the parameter with lastKnown_ and pushes one undo step, and the preview is
 * redrawn at the player position. A picture edit is bracketed: pictureFilesWillChange takes the
 * files before the row writes, and the next recorded change of that index pushes a
 * PictureEditCommand holding both sets. Undo and redo come back through restoreParameter, with
 * restoring_ set so nothing reached meanwhile records a new step.
 */
#include "ui/editors/ParametersView.h"

#include <QAction>
#include <QScrollBar>

#include "ui/editors/DottedLineView.h"
#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/ParameterEditCommand.h"
#include "ui/editors/ParameterViewColour.h"
#include "ui/editors/ParameterViewFloat.h"
#include "ui/editors/ParameterViewFont.h"
#include "ui/editors/ParameterViewImage.h"
#include "ui/editors/ParameterViewOption.h"
#include "ui/editors/ParameterViewString.h"
#include "ui/editors/ParameterViewSwitch.h"
#include "ui/editors/SlideAnimation.h"

using namespace editors;

// Maps each parameter type to its row class. A null parameter, or a type with no case here, gives
// null, and reloadTable puts an empty base row in its place.
ParameterViewBase *makeParameterEditor(const ThemeParameterPtr &p, QWidget *parent) {
  if (!p) return nullptr;
  switch (p->type) {
    case ParameterTypeFloat:
      return new ParameterViewFloat(p, parent);
    case ParameterTypeString:
      return new ParameterViewString(p, parent);
    case ParameterTypeSwitch:
      return new ParameterViewSwitch(p, parent);
    case ParameterTypeOption:
      return new ParameterViewOption(p, parent);
    case ParameterTypeImage:
      return new ParameterViewImage(p, parent);
    case ParameterTypeColour:
      return new ParameterViewColour(p, parent);
    case ParameterTypeFont:
      return new ParameterViewFont(p, parent);
    default:
      return nullptr;
  }
}

// The panel grey is set on the panel, the scroll area, its viewport and the content widget, so no
// other colour shows when the content is shorter than the viewport.
ParametersView::ParametersView(QWidget *parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, panelGrey());
  setPalette(pal);
  setAccessibleName(QStringLiteral("Parameters"));
  scrollView_ = new QScrollArea(this);
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Not resizable: redrawTable sizes content_ itself to the laid-out width and height.
  scrollView_->setWidgetResizable(false);
  scrollView_->setPalette(pal);
  scrollView_->viewport()->setAutoFillBackground(true);
  scrollView_->viewport()->setPalette(pal);
  content_ = new QWidget;
  content_->setAutoFillBackground(true);
  content_->setPalette(pal);
  scrollView_->setWidget(content_);

  undoStack_ = new QUndoStack(this);
  // Picture steps keep files on disk: the history is bounded (dropped steps
  // delete what they kept).
  undoStack_->setUndoLimit(kUndoLimit);
  // Undo and redo are panel actions with window context, so their keys work while any widget of
  // this window has focus. Redo answers both Ctrl+Shift+Z and Ctrl+Y.
  QAction *undo = undoStack_->createUndoAction(this);
  undo->setShortcut(QKeySequence::Undo);
  undo->setShortcutContext(Qt::WindowShortcut);
  addAction(undo);
  QAction *redo = undoStack_->createRedoAction(this);
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  redo->setShortcutContext(Qt::WindowShortcut);
  addAction(redo);
}

ParametersView::~ParametersView() {
  // Rows tell the panel about edits ending while they go; they must not
  // reach a half-destroyed panel.
  for (ParameterViewBase *row : theViews_m) row->setDelegate(nullptr);
  // The timeline editor may be a child of the panel's parent rather than of the panel, so deleting
  // the panel's children would not reach it. The QPointer is null when it is already gone.
  if (timelineEditView_) delete timelineEditView_.data();
}

// Inclusive: a width of exactly kTwoColumnWidth already gives two columns.
bool ParametersView::twoColumns() const {
  return width() >= kTwoColumnWidth;
}

// The open timeline, the history and a taken but unrecorded picture change all name the old
// provider's parameters by index, so they are dropped before the switch.
void ParametersView::setParameterProvider(const std::shared_ptr<ParameterProvider> &provider) {
  closeTimelineEditor();
  undoStack_->clear();  // also deletes the files picture steps kept
  pendingPictures_.reset();
  parameterProvider_ = provider;
  reloadTable();
}

// Old rows are detached and hidden before deleteLater, since they live on until the event loop
// runs and must not send edits meanwhile. lastKnown_ is refilled in the same loop, one entry per
// index and a default parameter for a null one, so it stays aligned with the rows. Resetting
// session_ ends any continuous edit.
void ParametersView::reloadTable() {
  for (ParameterViewBase *row : theViews_m) {
    row->setDelegate(nullptr);
    row->hide();
    row->deleteLater();
  }
  theViews_m.clear();
  lastKnown_.clear();
  session_ = 0;
  if (parameterProvider_) {
    const int n = parameterProvider_->getNumParameters();
    for (int i = 0; i < n; ++i) {
      ThemeParameterPtr p = parameterProvider_->getParameterWithIndex(i);
      lastKnown_.push_back(p ? *p : ThemeParameter{});
      ParameterViewBase *row = makeParameterEditor(p, content_);
      // A parameter of a type without a row keeps its place as an empty row
      // of height 0, so row i still edits parameter i.
      if (!row) row = new ParameterViewBase(p ? p : std::make_shared<ThemeParameter>(), content_);
      row->setDelegate(this);
      theViews_m.push_back(row);
    }
  }
  redrawTable();
}

// Lays out at full width first. Only when the content is taller than the panel does it lay out
// again at the width less the scroll bar's hint, since narrower rows may need other heights.
// Example: width 800, content 900 high in a 600-high panel, hint 12: rows are laid out for 788.
void ParametersView::redrawTable() {
  scrollView_->setGeometry(0, 0, width(), height());
  std::vector<double> heights;
  std::vector<float> extra;
  for (size_t i = 0; i < theViews_m.size(); ++i) {
    heights.push_back(theViews_m[i]->getWantedHeight());
    auto p = parameterProvider_ ? parameterProvider_->getParameterWithIndex(int(i)) : nullptr;
    // Each row's extra space after it comes from its parameter's hints; 0 without a provider or
    // for a null parameter.
    extra.push_back(p ? p->hints.nextSpaceMultiplier : 0.0f);
  }
  // Rows span the panel, less the scroll bar when they don't all fit.
  double W = width();
  PanelLayout layout = layoutPanel(heights, extra, W, twoColumns());
  if (layout.contentHeight > height()) {
    W -= scrollView_->verticalScrollBar()->sizeHint().width();
    layout = layoutPanel(heights, extra, W, twoColumns());
  }
  for (size_t i = 0; i < theViews_m.size(); ++i) {
    ParameterViewBase *row = theViews_m[i];
    row->setDelegate(this);
    const QRectF f = layout.frames[i];
    row->setGeometry(qRound(f.x()), qRound(f.y()), qRound(f.width()), qRound(f.height()));
    // Rows of height 0, such as the empty rows for types without an editor, are hidden.
    row->setVisible(f.height() > 0);
    row->relayout();
  }
  // The separator is made anew on each redraw; the old one is hidden at once because deleteLater
  // keeps it until the event loop returns.
  if (dlv_m) {
    dlv_m->hide();
    dlv_m->deleteLater();
    dlv_m = nullptr;
  }
  if (layout.hasSeparator) {
    dlv_m = new DottedLineView(content_);
    dlv_m->setGeometry(layout.separator.toRect());
    dlv_m->show();
    dlv_m->raise();
  }
  // content_ takes the narrowed width, so it does not reach under the scroll bar.
  content_->resize(qRound(W), qRound(layout.contentHeight));
  content_->update();
}

void ParametersView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  scrollView_->setGeometry(0, 0, width(), height());
  redrawTable();
  // Only an editor parented to the panel is stretched over it; one hosted by the parent keeps its
  // frame.
  if (timelineEditView_ && timelineEditView_->parentWidget() == this)
    timelineEditView_->setGeometry(0, 0, width(), height());
}

// The provider gets the value first, so recordChange reads the changed parameter and compares it
// with lastKnown_.
void ParametersView::parameterValueChanged(const std::optional<Value> &value, int index) {
  if (!parameterProvider_) return;
  parameterProvider_->setParameterValue(value, index);
  recordChange(index);
  redrawPreview();
  emit parameterEdited(index);
}

void ParametersView::heightIsChanged(const ThemeParameterPtr &parameter) {
  redrawTable();
  // "+" changes the list without a value message.
  if (parameter) {
    const int i = parameter->index;
    // A pure height change leaves the values equal to lastKnown_ and records nothing. A differing
    // list was changed without the provider being told, hence parameterChangedDirectly as well.
    if (i >= 0 && i < int(lastKnown_.size()) && !sameValues(lastKnown_[i], *parameter)) {
      recordChange(i);
      redrawPreview();
      emit parameterEdited(i);
      emit parameterChangedDirectly(i);
    }
  }
}

// Each continuous edit gets a new non-zero number; every step recordChange pushes for that index
// while it lasts carries it.
void ParametersView::continuousEditBegan(int index) {
  session_ = ++nextSession_;
  sessionIndex_ = index;
}

void ParametersView::continuousEditEnded(int index) {
  // An end for another index leaves the running session alone.
  if (index == sessionIndex_) session_ = 0;
}

void ParametersView::recordChange(int index) {
  // Nothing is recorded while a record is being put back, or for an index outside lastKnown_.
  if (restoring_ || !parameterProvider_ || index < 0 || index >= int(lastKnown_.size())) return;
  // A taken picture change for this index turns the change into a picture step holding the files
  // before and after.
  if (pendingPictures_ && pendingPictures_->index == index) {
    recordPictureChange(index);
    return;
  }
  ThemeParameterPtr p = parameterProvider_->getParameterWithIndex(index);
  if (!p) return;
  ThemeParameter before = lastKnown_[index];
  ThemeParameter after = *p;
  // lastKnown_ follows the parameter even when nothing differs, so the next comparison starts from
  // the current state.
  lastKnown_[index] = after;
  if (sameValues(before, after)) return;
  // Example: during a drag that began on index 3 with session 7, changes of index 3 push steps
  // tagged 7, and a change of index 4 meanwhile gets 0.
  const int session = session_ != 0 && sessionIndex_ == index ? session_ : 0;
  undoStack_->push(
      new ParameterEditCommand(index, std::move(before), std::move(after), session,
                               [this](int i, const ThemeParameter &record) { restoreParameter(i, record); }));
}

void ParametersView::pictureFilesWillChange(int index) {
  if (!parameterProvider_ || index < 0 || index >= int(lastKnown_.size())) return;
  ThemeParameterPtr p = parameterProvider_->getParameterWithIndex(index);
  if (!p) return;
  QString error;
  // Files that cannot be kept still leave a pending change with null files, so recordPictureChange
  // clears the history instead of pushing a step it could not undo.
  pendingPictures_ = PendingPictures{index, editors::PictureFiles::take(*p, &error)};
  if (!pendingPictures_->files)
    qWarning("The picture change of \"%s\" cannot be undone: %s", qPrintable(p->parameterName),
             qPrintable(error));
}

void ParametersView::pictureFilesChangeAbandoned(int index) {
  if (!pendingPictures_ || pendingPictures_->index != index) return;
  // Whatever the row wrote before giving up goes again.
  if (const auto &files = pendingPictures_->files) files->restore(*files, nullptr);
  pendingPictures_.reset();
}

// The pending change is consumed before anything else, even when the parameter is gone. Unlike
// recordChange there is no sameValues check: a picture replaced under the same name still counts
// as a step.
void ParametersView::recordPictureChange(int index) {
  ThemeParameterPtr p = parameterProvider_->getParameterWithIndex(index);
  std::shared_ptr<editors::PictureFiles> filesBefore = pendingPictures_->files;
  pendingPictures_.reset();
  if (!p) return;
  ThemeParameter before = lastKnown_[index];
  ThemeParameter after = *p;
  lastKnown_[index] = after;
  QString error;
  std::shared_ptr<editors::PictureFiles> filesAfter =
      filesBefore ? editors::PictureFiles::take(after, &error) : nullptr;
  if (!filesAfter) {
    // Earlier steps of this parameter would name files that are gone.
    forgetHistory(error.isEmpty() ? QStringLiteral("the pictures could not be kept") : error);
    return;
  }
  undoStack_->push(new editors::PictureEditCommand(
      index, std::move(before), std::move(after), std::move(filesBefore), std::move(filesAfter),
      [this](int i, const ThemeParameter &record, const editors::PictureFiles &files,
             const editors::PictureFiles &current,
             QString *why) { return restorePictures(i, record, files, current, why); },
      [this](const QString &why) { undoFailed(why); }));
}

bool ParametersView::restorePictures(int index, const ThemeParameter &record,
                                     const editors::PictureFiles &files, const editors::PictureFiles &current,
                                     QString *error) {
  if (!parameterProvider_ || !parameterProvider_->getParameterWithIndex(index)) {
    if (error) *error = QStringLiteral("the parameter is gone");
    return false;
  }
  bool touched = false;
  // Writes the step's files over the current ones. When that fails after touching some files, the
  // current set is written back so disk and record agree again.
  if (!files.restore(current, error, &touched)) {
    // Back to the files the record names now.
    if (touched) current.restore(files, nullptr);
    return false;
  }
  // picturesChanged true: the theme reloads the pictures even when the stored names are the same.
  restoreParameter(index, record, true);
  // The stored names changed on disk: the working state follows at once.
  editors::saveWorkingStateNow();
  return true;
}

void ParametersView::undoFailed(const QString &reason) {
  lastError_ = QStringLiteral("The pictures could not be put back: %1").arg(reason);
  qWarning("%s", qPrintable(lastError_));
  showWarning(window(), QStringLiteral("Undo not possible"), lastError_);
  // The stack drops the failed step when its undo returns; the steps around it
  // assumed the files it could not restore.
  QMetaObject::invokeMethod(
      this, [this] { undoStack_->clear(); }, Qt::QueuedConnection);
}

void ParametersView::forgetHistory(const QString &reason) {
  qWarning("Undo history cleared: %s", qPrintable(reason));
  undoStack_->clear();
}

// Picture parameters tell the provider only when names or files changed; other types send their
// own value, chosen by type. When the provider is not told, parameterChangedDirectly asks
// listeners to redraw and save. The rows are then rebuilt from the provider.
void ParametersView::restoreParameter(int index, const ThemeParameter &record, bool picturesChanged) {
  if (!parameterProvider_) return;
  ThemeParameterPtr p = parameterProvider_->getParameterWithIndex(index);
  if (!p) return;
  restoring_ = true;
  bool told = false;
  if (p->type == ParameterTypeImage) {
    // Compared before the record overwrites the parameter.
    const bool namesChanged = p->valueString != record.valueString || p->valueList != record.valueList;
    *p = record;
    // The theme reloads its pictures (and their blurred copies) as after a
    // picked picture; a timeline alone needs no reload.
    if (namesChanged || picturesChanged) {
      parameterProvider_->setParameterValue(
          p->valueString ? std::optional<Value>(Value::fromString(*p->valueString)) : std::nullopt, index);
      told = true;
    }
  } else {
    *p = record;
    // The theme applies its own value as for an edit; lists are read from
    // the record.
    std::optional<Value> own;
    switch (p->type) {
      case ParameterTypeString:
      case ParameterTypeFont:
        if (p->valueString) own = Value::fromString(*p->valueString);
        break;
      case ParameterTypeColour:
        if (p->colour) own = Value::fromColour(*p->colour);
        break;
      default:
        // Switches, floats, options and any other type carry their value in valueNumber.
        own = p->valueNumber;
        break;
    }
    if (own) {
      parameterProvider_->setParameterValue(own, index);
      told = true;
    }
  }
  lastKnown_[index] = *p;
  restoring_ = false;
  // reloadTable rebuilds the content, so the scroll position is kept and set back to stop the list
  // from jumping.
  const int scroll = scrollView_->verticalScrollBar()->value();
  reloadTable();
  scrollView_->verticalScrollBar()->setValue(scroll);
  // Compared by pointer: only an editor showing this same parameter object rebuilds its markers.
  if (timelineEditView_ && timelineEditView_->parameter() == p) timelineEditView_->rebuildMarkers();
  redrawPreview();
  emit parameterEdited(index);
  if (!told) emit parameterChangedDirectly(index);
}

void ParametersView::redrawPreview() {
  // Without a position source nothing is redrawn and previewChanged is not sent.
  if (!parameterProvider_ || !playerPosition_) return;
  parameterProvider_->updatePlayerAtFactor(playerPosition_());
  emit previewChanged();
}

// Timeline scrubbing redraws the preview without touching values or the history.
void ParametersView::updatePlayerPosition(float factor) {
  if (!parameterProvider_) return;
  parameterProvider_->updatePlayerAtFactor(factor);
  emit previewScrubbed(factor);
}

void ParametersView::showParameterValuelistTimelineEditor(const ThemeParameterPtr &parameter) {
  if (!parameter) return;
  closeTimelineEditor();
  // Over the panel and, when the window has room, the 50 points below it.
  QWidget *host = parentWidget() ? parentWidget() : this;
  QRect panel = host == this ? rect() : geometry();
  // Example: the panel at (0, 100) sized 400×500 in a host 700 high has bottom 599, so 700 − 599 −
  // 1 = 100 is clamped to 50 and the editor opens as 400×550. With the panel as host, below is 0.
  const int below = host == this ? 0 : std::clamp(host->height() - panel.bottom() - 1, 0, 50);
  const QRect open(panel.x(), panel.y(), panel.width(), panel.height() + below);
  // The editor starts one full height below its place and slides up into it.
  auto *editor = new TimelineEditView(open.translated(0, open.height()), parameter, 50, this, host);
  timelineEditView_ = editor;
  const int index = parameter->index;
  // Marker moves bypass the provider, so the handler records the step and sends both signals
  // itself.
  connect(editor, &TimelineEditView::moveFinished, this, [this, index] {
    recordChange(index);
    emit parameterEdited(index);
    emit parameterChangedDirectly(index);
  });
  editor->show();
  editor->raise();
  editor->setFocus();
  slideTo(editor, open);
}

void ParametersView::closeTimelineEditor() {
  if (!timelineEditView_) return;
  TimelineEditView *editor = timelineEditView_.data();
  // Cleared before hiding, so resizeEvent and restoreParameter stop touching the editor that is
  // about to be deleted.
  timelineEditView_ = nullptr;
  editor->hide();
  editor->deleteLater();
}
