/*
 * Builds the "⋯" menu of list rows and carries out its three actions: placing the values' markers
 * on the song's beats, laying lyrics from a file into text lists, and writing a text list out as
 * subtitles. Each action has a plain form that reads the panel, computes the new list or positions
 * and sends them through the panel's edit request, returning an Outcome. Each also has an "ask"
 * form that gathers input with dialogs, calls the plain form and shows the Outcome's message. Menu
 * actions capture only the parameter index and look the record up again when triggered.
 */
#include "ui/editors/ListActions.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "ui/editors/EditorStyle.h"
#include "ui/editors/ParameterRow.h"
#include "ui/editors/ParametersPanel.h"

namespace ListActions {

namespace {

// Asks for the edit; true when the record changed (the window applies edits
// as they are asked for).
bool edit(ParametersPanel *panel, const ParameterEdit &e) {
  ThemeParameterPtr p = panel->parameterAt(e.index);
  if (!p) return false;
  // A copy, not the pointer: p is the record requestEdit changes, so the comparison needs the old
  // contents.
  const ThemeParameter before = *p;
  panel->requestEdit(e);
  // Only the value list and the positions are compared, so an edit that touches nothing else in
  // the record reports no change.
  return before.valueList != p->valueList || before.timeline != p->timeline;
}

bool isTextList(const ThemeParameterPtr &p) {
  // A null pointer gives false, so results of parameterAt can be passed straight in; maxListItems
  // > 0 leaves out lists that can hold nothing.
  return p && p->type == ParameterTypeString && p->isList && p->maxListItems > 0;
}

// The text list at `index` when a song is loaded (its length in *length);
// null otherwise.
ThemeParameterPtr loadedTextList(ParametersPanel *panel, int index, double *length) {
  ThemeParameterPtr p = panel->parameterAt(index);
  *length = panel->songSeconds();
  return isTextList(p) && *length > 0 ? p : nullptr;
}

// Nothing changed, for the reason given.
Outcome refused(const QString &message) {
  return {.changed = false, .message = message};
}

QString minutes(double seconds) {
  // Negative times count as zero and fractions are dropped: 125.9 s gives "2:05". Minutes are not
  // wrapped into hours, so 3725 s gives "62:05".
  const int s = int(std::floor(std::max(0.0, seconds)));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Keeps the menu button at the row's top right, left of its timeline button.
class MenuPlacer : public QObject {
 public:
  // Parented to the button, the placer is deleted with it, and Qt then stops filtering the row's
  // events.
  MenuPlacer(QWidget *row, QToolButton *button) : QObject(button), row_(row), button_(button) {
    row->installEventFilter(this);
    // Placed once now and again on every resize of the row.
    place();
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == row_ && event->type() == QEvent::Resize) place();
    // Returns false so the row still handles its own resize.
    return false;
  }

 private:
  // Left of the timeline button and "+", on the name line.
  void place() { button_->setGeometry(row_->width() - 96, 3, 24, 22); }
  QWidget *row_;
  QToolButton *button_;
};

}  // namespace

void attach(ParameterRow *row, ParametersPanel *panel) {
  ThemeParameterPtr p = row->parameter();
  // Only list parameters whose timeline can be edited get the button; all other rows are left
  // untouched.
  if (!p || !p->isList || !p->canEditTimeline) return;
  // The lambdas capture the index rather than p, so each action works on the record the panel
  // holds when it runs.
  const int index = p->index;
  auto *button = new QToolButton(row);
  button->setText(QStringLiteral("⋯"));
  button->setAccessibleName(QStringLiteral("More for %1").arg(p->parameterName));
  button->setToolTip(button->accessibleName());
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setStyleSheet(
      QStringLiteral("QToolButton { color: white; font-size: 18px; border: none; }"
                     "QToolButton::menu-indicator { image: none; }"));
  auto *menu = new QMenu(button);
  QAction *place = menu->addAction(QStringLiteral("Place on Beats…"));
  QObject::connect(place, &QAction::triggered, panel, [panel, index] { askPlaceOnBeats(panel, index); });
  if (isTextList(p)) {
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("Import Lyrics…")), &QAction::triggered, panel,
                     [panel, index] { askImportLyrics(panel, index); });
    QObject::connect(menu->addAction(QStringLiteral("Export as Subtitles…")), &QAction::triggered, panel,
                     [panel, index] { askExportSubtitles(panel, index); });
  }
  // Beats come in the background: the action waits for them.
  QObject::connect(menu, &QMenu::aboutToShow, panel, [panel, place] {
    // Checked each time the menu opens, since the beats may arrive after the button was made.
    const bool known = !panel->songBeats().empty();
    place->setEnabled(known);
    place->setToolTip(known ? QString() : QStringLiteral("The song's beats are not known yet"));
  });
  button->setMenu(menu);
  new MenuPlacer(row, button);
  button->show();
}

Outcome placeOnBeats(ParametersPanel *panel, int index, int every, bool bars) {
  ThemeParameterPtr p = panel->parameterAt(index);
  const double length = panel->songSeconds();
  const BeatGrid beats = panel->songBeats();
  if (!p || !p->valueList || p->valueList->empty() || length <= 0 || beats.empty())
    return refused(QStringLiteral("Nothing to place: the list is empty or the song's beats are not known."));
  const int n = int(p->valueList->size());
  // beatPlacement gives times in seconds for at most n values; values past the end of `times` are
  // not touched below.
  const std::vector<double> times = beatPlacement(beats, panel->playheadSeconds(), n, every, bars);
  std::vector<double> timeline = p->timeline.value_or(std::vector<double>{});
  // Missing positions are padded with 1.0, the song's end, so a record with no timeline gets a
  // full-length array before the found times overwrite their slots.
  if (int(timeline.size()) < n) timeline.resize(size_t(n), 1.0);
  // Positions are fractions of the song: with a 200 s song, 50 s becomes 0.25; a time of 0 becomes
  // 0.0001, the lower bound.
  for (size_t k = 0; k < times.size(); ++k) timeline[k] = std::clamp(times[k] / length, 0.0001, 1.0);
  Outcome out;
  out.changed = edit(panel, ParameterEdit::positions(index, std::move(timeline)));
  if (int(times.size()) < n)
    out.message = QStringLiteral("%1 of %2 values found no beat before the song's end and kept their places.")
                      .arg(n - int(times.size()))
                      .arg(n);
  return out;
}

Outcome importLyrics(ParametersPanel *panel, int index, const QString &path, int restIndex) {
  double length = 0;
  ThemeParameterPtr p = loadedTextList(panel, index, &length);
  if (!p) return refused(QStringLiteral("Lyrics go into a text list of a loaded song."));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return refused(
        QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(path).fileName(), file.errorString()));
  const LyricsFile lyrics = parseLyrics(file.readAll());
  if (!lyrics.ok)
    return refused(QStringLiteral("%1 is not a lyrics file Quorrel can read (%2). Nothing was changed.")
                       .arg(QFileInfo(path).fileName(), lyrics.error));
  // A negative restIndex, or one equal to index, gives no second list; a second record that is not
  // a text list is dropped too, so its lines count as left out.
  ThemeParameterPtr second = restIndex >= 0 && restIndex != index ? panel->parameterAt(restIndex) : nullptr;
  if (!isTextList(second)) second = nullptr;

  // The lines laid into copies of the records, then sent as whole lists with
  // their positions.
  auto asEdit = [](const ThemeParameter &r) {
    // Values and positions travel together; a record with no list is sent as an empty one.
    return ParameterEdit::wholeList(r.index, r.valueList.value_or(std::vector<Value>{}), r.timeline);
  };
  // applyLyrics fills a copy, so the panel's record changes only through the edit below.
  ThemeParameter first = *p;
  const LyricsImport result = applyLyrics(first, lyrics.lines, length);
  Outcome out;
  QStringList notes;
  // With a second list both changes are one step.
  const bool both = second && result.leftOut;
  if (both) panel->beginEditGroup(QStringLiteral("Import lyrics into %1").arg(p->parameterName));
  out.changed = edit(panel, asEdit(first));
  if (both) {
    const std::vector<LyricLine> &rest = result.rest;
    ThemeParameter other = *second;
    const LyricsImport more = applyLyrics(other, rest, length);
    // The edit comes first in the ||, so the second list is sent even when the first already
    // changed.
    out.changed = edit(panel, asEdit(other)) || out.changed;
    notes << QStringLiteral("The lines from %1 on are in \"%2\".")
                 .arg(minutes(rest.front().time), second->parameterName);
    if (more.leftOut)
      notes << QStringLiteral("%1 lines did not fit there either and were left out.").arg(more.leftOut);
  } else if (result.leftOut) {
    notes << QStringLiteral("%1 lines from %2 on did not fit (the list holds %3) and were left out.")
                 .arg(result.leftOut)
                 .arg(minutes(result.rest.front().time))
                 .arg(p->maxListItems);
  }
  // Closed only after both edits have been sent, matching the beginEditGroup above.
  if (both) panel->endEditGroup();
  // Lines after the song's end are reported whether or not a second list took the rest.
  if (result.afterEnd)
    notes << QStringLiteral("%1 lines after the song's end (%2) were dropped.")
                 .arg(result.afterEnd)
                 .arg(minutes(length));
  // Empty when nothing was left out or dropped; the callers then show no message box.
  out.message = notes.join(QLatin1Char(' '));
  return out;
}

Outcome exportSubtitles(ParametersPanel *panel, int index, const QString &path) {
  double length = 0;
  ThemeParameterPtr p = loadedTextList(panel, index, &length);
  if (!p) return refused(QStringLiteral("Subtitles come from a text list of a loaded song."));
  // The overload from the lyrics code turns the list and the song length into subtitle bytes.
  const QByteArray srt = exportSubtitles(*p, length);
  QSaveFile file(path);
  // QSaveFile writes elsewhere and replaces the target only on commit; the || stops at the first
  // failure, so a short write is never committed and any existing file stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(srt) != srt.size() || !file.commit())
    return refused(
        QStringLiteral("%1 could not be written: %2").arg(QFileInfo(path).fileName(), file.errorString()));
  // changed is true here because a file was written; the record itself is not edited.
  return {.changed = true, .message = {}};
}

void askPlaceOnBeats(ParametersPanel *panel, int index) {
  ThemeParameterPtr p = panel->parameterAt(index);
  if (!p) return;
  QDialog dialog(panel->window());
  dialog.setWindowTitle(QStringLiteral("Place on Beats"));
  auto *form = new QFormLayout(&dialog);
  auto *count = new QSpinBox(&dialog);
  // At least every 1 unit, at most every 64.
  count->setRange(1, 64);
  count->setValue(1);
  count->setAccessibleName(QStringLiteral("Every"));
  auto *unit = new QComboBox(&dialog);
  unit->addItems({QStringLiteral("bars"), QStringLiteral("beats")});
  unit->setAccessibleName(QStringLiteral("Unit"));
  auto *row = new QWidget(&dialog);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(count);
  line->addWidget(unit);
  form->addRow(QStringLiteral("Values of \"%1\" from the playhead, every").arg(p->parameterName), row);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // The spin box and combo box belong to the dialog and live until this function returns, so they
  // can be read after exec.
  if (dialog.exec() != QDialog::Accepted) return;
  // The combo box lists "bars" first, so index 0 means bars.
  const Outcome out = placeOnBeats(panel, index, count->value(), unit->currentIndex() == 0);
  if (!out.message.isEmpty())
    QMessageBox::information(panel->window(), QStringLiteral("Place on Beats"), out.message);
}

void askImportLyrics(ParametersPanel *panel, int index) {
  ThemeParameterPtr p = panel->parameterAt(index);
  if (!isTextList(p)) return;
  const QString path =
      QFileDialog::getOpenFileName(panel->window(), QStringLiteral("Import Lyrics"), QString(),
                                   QStringLiteral("Lyrics (*.lrc *.srt);;All files (*)"));
  if (path.isEmpty()) return;
  // Lines beyond the list's capacity: the user may give them a second list.
  int restIndex = -1;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const LyricsFile lyrics = parseLyrics(file.readAll());
    ThemeParameter trial = *p;
    const LyricsImport dry =
        lyrics.ok ? applyLyrics(trial, lyrics.lines, panel->songSeconds()) : LyricsImport{};
    if (dry.leftOut) {
      QStringList names;
      std::vector<int> indices;
      // The loop stops at the first index with no parameter.
      for (int i = 0; panel->parameterAt(i); ++i) {
        ThemeParameterPtr q = panel->parameterAt(i);
        if (i != index && isTextList(q)) {
          names << q->parameterName;
          indices.push_back(i);
        }
      }
      if (!names.isEmpty()) {
        names << QStringLiteral("Leave them out");
        bool ok = false;
        const QString choice = QInputDialog::getItem(
            panel->window(), QStringLiteral("Import Lyrics"),
            QStringLiteral("%1 lines from %2 on do not fit into \"%3\" (it holds %4). Put them into:")
                .arg(dry.leftOut)
                .arg(minutes(dry.rest.front().time), p->parameterName)
                .arg(p->maxListItems),
            names, 0, false, &ok);
        // Cancelling the choice cancels the whole import.
        if (!ok) return;
        const qsizetype k = names.indexOf(choice);
        // "Leave them out" sits one past the end of indices, so choosing it leaves restIndex at
        // -1.
        if (k >= 0 && k < qsizetype(indices.size())) restIndex = indices[size_t(k)];
      }
    }
  }
  const Outcome out = importLyrics(panel, index, path, restIndex);
  // A message without a change is a refusal and is shown as a warning; notes after a change are
  // shown as information; a change with no notes shows nothing.
  if (!out.changed && !out.message.isEmpty())
    editors::showWarning(panel->window(), QStringLiteral("Import Lyrics"), out.message);
  else if (!out.message.isEmpty())
    QMessageBox::information(panel->window(), QStringLiteral("Import Lyrics"), out.message);
}

void askExportSubtitles(ParametersPanel *panel, int index) {
  ThemeParameterPtr p = panel->parameterAt(index);
  if (!isTextList(p)) return;
  QString path = QFileDialog::getSaveFileName(panel->window(), QStringLiteral("Export as Subtitles"),
                                              p->parameterName + QStringLiteral(".srt"),
                                              QStringLiteral("SubRip subtitles (*.srt)"));
  if (path.isEmpty()) return;
  // The test ignores case, so "a.SRT" keeps its name; "a" becomes "a.srt".
  if (!path.endsWith(QStringLiteral(".srt"), Qt::CaseInsensitive)) path += QStringLiteral(".srt");
  const Outcome out = exportSubtitles(panel, index, path);
  // Only failures carry a message here, so a successful export shows nothing.
  if (!out.message.isEmpty())
    editors::showWarning(panel->window(), QStringLiteral("Export as Subtitles"), out.message);
}

}  // namespace ListActions
