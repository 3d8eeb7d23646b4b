/*
 * Builds the Help windows. The shortcuts table has one read-only row per entry of shortcutRows(),
 * with keys on the left and a stretched description on the right. The About text is HTML: the
 * program's version, then a list with Qt's runtime version and one item for each media library,
 * giving its version and licence. The text is kept in text_ so that text() returns exactly what
 * the label shows.
 */
#include "ui/screens/HelpDialogs.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "export/LibraryVersions.h"
#include "ui/WindowCommands.h"

#ifndef QUORREL_VERSION_STRING
// Used when the build defines no version, so the About title always has something after the
// program name.
#define QUORREL_VERSION_STRING "unknown"
#endif

ShortcutsDialog::ShortcutsDialog(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  auto *layout = new QVBoxLayout(this);
  const std::vector<ShortcutRow> rows = shortcutRows();
  // The table has as many rows as there are shortcuts. With no shortcuts it is an empty table with
  // only headers.
  table_ = new QTableWidget(int(rows.size()), 2, this);
  table_->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("What they do")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(true);
  for (size_t i = 0; i < rows.size(); ++i) {
    table_->setItem(int(i), 0, new QTableWidgetItem(rows[i].keys));
    table_->setItem(int(i), 1, new QTableWidgetItem(rows[i].what));
  }
  // Order matters here. The keys column is first fitted to its text and the last column takes the
  // remaining width. Rows are resized only after that, so wrapped descriptions get the height they
  // need at the final width.
  table_->resizeColumnToContents(0);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->resizeRowsToContents();
  layout->addWidget(table_);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 600);
}

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Quorrel"));
  auto *layout = new QVBoxLayout(this);
  text_ = QStringLiteral(
              "<h2>Quorrel %1</h2><p>Turns a song into an audio-reactive music video.</p>"
              "<p>Built with:</p><ul>")
              .arg(QStringLiteral(QUORREL_VERSION_STRING));
  // qVersion() gives the Qt library loaded at run time, which can differ from the one the program
  // was compiled against.
  text_ += QStringLiteral("<li>Qt %1 (LGPL version 3)</li>").arg(QString::fromLatin1(qVersion()));
  for (const LibraryVersion &lib : mediaLibraryVersions())
    text_ += QStringLiteral("<li>%1 %2 (%3)</li>")
                 .arg(lib.name, lib.version.toHtmlEscaped(), lib.licence.toHtmlEscaped());
  text_ += QStringLiteral("</ul>");
  auto *label = new QLabel(text_, this);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  // Selectable so the versions can be copied, for example into a report.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(label);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}
