#include "ui/editors/ParametersPanel.h"

#include <QLayout>
#include <QScrollBar>

#include "ui/editors/ColourRow.h"
#include "ui/editors/EditorGeometry.h"
#include "ui/editors/EditorStyle.h"
#include "ui/editors/FontRow.h"
#include "ui/editors/ListActions.h"
#include "ui/editors/NumberRow.h"
#include "ui/editors/OptionRow.h"
#include "ui/editors/PictureRow.h"
#include "ui/editors/SlideAnimation.h"
#include "ui/editors/SwitchRow.h"
#include "ui/editors/TextRow.h"
#include "ui/widgets/DottedLine.h"

using namespace editors;

namespace {

template <class Row>
ParameterRow *newRow(const ThemeParameterPtr &p, QWidget *parent) {
  return new Row(p, parent);
}

// The row of each parameter type, in the types' order.
constexpr ParameterRow *(*kRowOfType[])(const ThemeParameterPtr &, QWidget *) = {
    newRow<NumberRow>,  newRow<TextRow>,   newRow<SwitchRow>, newRow<OptionRow>,
    newRow<PictureRow>, newRow<ColourRow>, newRow<FontRow>};
static_assert(ParameterTypeFloat == 0 && ParameterTypeFont == 6, "rows are listed by parameter type");

}  // namespace

ParameterRow *makeRow(const ThemeParameterPtr &p, QWidget *parent) {
  if (!p || p->type < 0 || p->type >= int(std::size(kRowOfType))) return nullptr;
  return kRowOfType[p->type](p, parent);
}

ParametersPanel::ParametersPanel(QWidget *parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, panelGrey());
  setPalette(pal);
  setAccessibleName(QStringLiteral("Parameters"));
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea_->setWidgetResizable(false);
  scrollArea_->setPalette(pal);
  scrollArea_->viewport()->setAutoFillBackground(true);
  scrollArea_->viewport()->setPalette(pal);
  content_ = new QWidget;
  content_->setAutoFillBackground(true);
  content_->setPalette(pal);
  scrollArea_->setWidget(content_);
}

ParametersPanel::~ParametersPanel() {
  // Rows end their continuous edits while they go; nobody hears them then.
  for (ParameterRow *row : rows_) row->disconnect(this);
  if (timelineEditor_) delete timelineEditor_.data();
}

bool ParametersPanel::twoColumns() const {
  return width() >= kTwoColumnWidth;
}

void ParametersPanel::setParameters(const ParameterList &parameters) {
  closeTimelineEditor();
  parameters_ = parameters;
  reloadTable();
}

void ParametersPanel::reloadTable() {
  for (ParameterRow *row : rows_) {
    row->disconnect(this);
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  for (const ThemeParameterPtr &p : parameters_) {
    ParameterRow *row = makeRow(p, content_);
    // A parameter of a type without a row keeps its place as an empty row
    // of height 0, so row i still edits parameter i.
    if (!row) row = new ParameterRow(p ? p : std::make_shared<ThemeParameter>(), content_);
    connect(row, &ParameterRow::edited, this, &ParametersPanel::edited);
    connect(row, &ParameterRow::continuousEditBegan, this, &ParametersPanel::continuousEditBegan);
    connect(row, &ParameterRow::continuousEditEnded, this, &ParametersPanel::continuousEditEnded);
    connect(row, &ParameterRow::timelineRequested, this, &ParametersPanel::showTimelineEditor);
    connect(row, &ParameterRow::heightChanged, this, &ParametersPanel::redrawTable);
    if (p) ListActions::attach(row, this);
    rows_.push_back(row);
  }
  redrawTable();
}

void ParametersPanel::redrawTable() {
  scrollArea_->setGeometry(0, 0, width(), height());
  std::vector<double> heights, emptyHeights;
  std::vector<float> extra;
  for (size_t i = 0; i < rows_.size(); ++i) {
    heights.push_back(rows_[i]->wantedHeight());
    emptyHeights.push_back(parameters_[i] ? defaultEditorHeight(*parameters_[i]) : 0.0);
    extra.push_back(parameters_[i] ? parameters_[i]->hints.nextSpaceMultiplier : 0.0f);
  }
  // Columns follow the rows' heights without list values, so adding a value
  // to one row never moves another row to the other column.
  const std::vector<int> columns = panelColumns(emptyHeights, extra);
  // Rows span the panel, less the scroll bar when they don't all fit.
  double W = width();
  PanelLayout layout = layoutPanel(heights, extra, W, twoColumns(), columns);
  if (layout.contentHeight > height()) {
    W -= scrollArea_->verticalScrollBar()->sizeHint().width();
    layout = layoutPanel(heights, extra, W, twoColumns(), columns);
  }
  for (size_t i = 0; i < rows_.size(); ++i) {
    ParameterRow *row = rows_[i];
    const QRectF f = layout.frames[i];
    row->setGeometry(qRound(f.x()), qRound(f.y()), qRound(f.width()), qRound(f.height()));
    row->setVisible(f.height() > 0);
    row->relayout();
  }
  if (separator_) {
    separator_->hide();
    separator_->deleteLater();
    separator_ = nullptr;
  }
  if (layout.hasSeparator) {
    separator_ = new DottedLine(content_);
    separator_->setGeometry(layout.separator.toRect());
    separator_->show();
    separator_->raise();
  }
  content_->resize(qRound(W), qRound(layout.contentHeight));
  content_->update();
}

void ParametersPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  scrollArea_->setGeometry(0, 0, width(), height());
  redrawTable();
  if (timelineEditor_ && timelineEditor_->parentWidget() == this)
    timelineEditor_->setGeometry(0, 0, width(), height());
}

void ParametersPanel::parameterChanged(int index) {
  if (index < 0 || index >= int(rows_.size())) return;
  rows_[index]->refresh();
  if (timelineEditor_ && timelineEditor_->parameter() == parameters_[index]) timelineEditor_->refresh();
}

void ParametersPanel::setTimelineArea(QWidget *area) {
  timelineArea_ = area;
  if (area) area->setVisible(timelineEditor_ != nullptr);
}

bool ParametersPanel::closeOpenTimelineEditor() {
  if (!timelineEditor_) return false;
  timelineEditor_->closeView();
  return true;
}

void ParametersPanel::showTimelineEditor(const ThemeParameterPtr &parameter) {
  if (!parameter) return;
  closeTimelineEditor();
  // In the timeline area across the preview's width when there is one;
  // else over the panel and, when the window has room, the 50 points below.
  const bool inArea = timelineArea_ && timelineArea_->layout();
  QWidget *host = inArea ? timelineArea_.data() : parentWidget() ? parentWidget() : this;
  QRect open = host->rect();
  if (!inArea && host != this) {
    const QRect panel = geometry();
    const int below = std::clamp(host->height() - panel.bottom() - 1, 0, 50);
    open = QRect(panel.x(), panel.y(), panel.width(), panel.height() + below);
  }
  auto *editor = new TimelineEditor(inArea ? open : open.translated(0, open.height()), parameter, host);
  timelineEditor_ = editor;
  connect(editor, &TimelineEditor::edited, this, &ParametersPanel::edited);
  connect(editor, &TimelineEditor::moveStarted, this, &ParametersPanel::continuousEditBegan);
  connect(editor, &TimelineEditor::moveFinished, this, &ParametersPanel::continuousEditEnded);
  editor->setSong(songSeconds(), songBeats());
  if (peaks_) editor->setPeakSource(peaks_);
  connect(editor, &TimelineEditor::placeOnBeatsRequested, this,
          [this, index = parameter->index] { ListActions::askPlaceOnBeats(this, index); });
  // Over the panel, the rows under the editor take no focus while it covers
  // them, so Tab (or a focus moved by an undo) never lands on a control out
  // of sight. Closed by its own button or Escape: the area goes with it
  // (unless another editor has taken its place meanwhile).
  if (!inArea) scrollArea_->setEnabled(false);
  connect(editor, &TimelineEditor::closed, this, [this, editor] {
    scrollArea_->setEnabled(true);
    if (timelineEditor_ != editor) return;
    timelineEditor_ = nullptr;
    editor->disconnect(this);
    if (timelineArea_) timelineArea_->hide();
    emit timelineEditorClosed();
  });
  if (inArea) {
    timelineArea_->layout()->addWidget(editor);
    timelineArea_->show();
  }
  editor->show();
  editor->raise();
  editor->setFocus();
  if (!inArea) slideTo(editor, open);
  emit timelineEditorOpened();
}

void ParametersPanel::closeTimelineEditor() {
  if (!timelineEditor_) return;
  TimelineEditor *editor = timelineEditor_.data();
  timelineEditor_ = nullptr;
  editor->disconnect(this);
  scrollArea_->setEnabled(true);
  editor->hide();
  editor->deleteLater();
  if (timelineArea_) timelineArea_->hide();
  emit timelineEditorClosed();
}

void ParametersPanel::setSongSource(std::function<double()> seconds, std::function<BeatGrid()> beats,
                                    std::function<double()> playhead) {
  songSeconds_ = std::move(seconds);
  songBeats_ = std::move(beats);
  playhead_ = std::move(playhead);
  songBeatsChanged();
}

void ParametersPanel::songBeatsChanged() {
  if (timelineEditor_) timelineEditor_->setSong(songSeconds(), songBeats());
}

ThemeParameterPtr ParametersPanel::parameterAt(int index) const {
  return index >= 0 && index < int(parameters_.size()) ? parameters_[size_t(index)] : nullptr;
}
