/*
 * Keeps the window's commands in one static table and derives everything else from it. commandInfo
 * finds a row by scanning the table, and commandKeys turns that row's key string into key
 * sequences. shortcutRows keeps each command that has keys, with its keys spelled as the desktop
 * shows them, and shortcutTableMarkdown writes those rows as a Markdown table. The shortcut list
 * and the table both keep the table's order.
 */
#include "ui/WindowCommands.h"

#include <QStringList>

namespace {

// Rows are in menu order. A row with an empty keys string gets no shortcut row, and a row with an
// empty description shows its title instead.
const std::vector<CommandInfo> kCommands = {
    {Command::OpenSong, "File", "Open Song…", "Ctrl+O", "Open a song file"},
    {Command::PasteAudio, "File", "Paste Audio", "", ""},
    {Command::SaveProject, "File", "Save Project", "Ctrl+S", "Save the project (asks a name the first time)"},
    {Command::SaveProjectAs, "File", "Save Project As…", "Ctrl+Shift+S", "Save the project under a new name"},
    {Command::Projects, "File", "Projects…", "", ""},
    {Command::ExportMovie, "File", "Export Movie…", "Ctrl+E", "Export the movie"},
    {Command::Quit, "File", "Quit", "Ctrl+Q", "Quit Quorrel"},
    {Command::Undo, "Edit", "Undo", "Ctrl+Z", "Undo the last change"},
    {Command::Redo, "Edit", "Redo", "Ctrl+Shift+Z; Ctrl+Y", "Redo the change undone last"},
    {Command::Preferences, "Edit", "Preferences…", "Ctrl+,", "Open the settings"},
    {Command::Themes, "View", "Themes", "Ctrl+T", "Choose the theme"},
    {Command::ParametersPanel, "View", "Parameters Panel", "", ""},
    {Command::FullScreen, "View", "Full Screen", "F11", "Show the preview full screen"},
    {Command::PlayPause, "Playback", "Play/Pause", "Space", "Play or pause the song"},
    {Command::ToStart, "Playback", "To Start", "Home", "Go to the start of the song"},
    {Command::ToEnd, "Playback", "To End", "End", "Go to the end of the song"},
    {Command::BackOne, "Playback", "1 s Back", "Left", "Go back 1 second"},
    {Command::ForwardOne, "Playback", "1 s Forward", "Right", "Go forward 1 second"},
    {Command::BackTen, "Playback", "10 s Back", "Shift+Left", "Go back 10 seconds"},
    {Command::ForwardTen, "Playback", "10 s Forward", "Shift+Right", "Go forward 10 seconds"},
    {Command::Shortcuts, "Help", "Keyboard Shortcuts", "F1", "Show the keyboard shortcuts"},
    {Command::About, "Help", "About Quorrel", "", ""},
    {Command::Escape, "", "Close", "Esc",
     "Close the timeline editor or the dialog on top, leave full screen, or ask to cancel an export"},
};

}  // namespace

const std::vector<CommandInfo> &windowCommands() {
  return kCommands;
}

const CommandInfo &commandInfo(Command command) {
  // Count has no row, so asking for it falls through the scan and gets the last row, Escape's.
  for (const CommandInfo &c : kCommands)
    if (c.command == command) return c;
  return kCommands.back();  // every command is listed; not reached
}

QList<QKeySequence> commandKeys(Command command) {
  QList<QKeySequence> keys;
  // The split is on "; " exactly, so "Ctrl+Shift+Z; Ctrl+Y" gives two sequences and an empty
  // string gives none. PortableText reads the names the same way on every platform.
  for (const QString &k : QString::fromUtf8(commandInfo(command).keys).split("; ", Qt::SkipEmptyParts))
    keys << QKeySequence(k, QKeySequence::PortableText);
  return keys;
}

std::vector<ShortcutRow> shortcutRows() {
  std::vector<ShortcutRow> rows;
  for (const CommandInfo &c : kCommands) {
    const QList<QKeySequence> keys = commandKeys(c.command);
    if (keys.isEmpty()) continue;
    QStringList names;
    // NativeText may spell a key differently from the table's portable name. The names are then
    // joined with ", ", so Redo reads "Ctrl+Shift+Z, Ctrl+Y".
    for (const QKeySequence &k : keys) names << k.toString(QKeySequence::NativeText);
    const QString what = QString::fromUtf8(*c.description ? c.description : c.title);
    rows.push_back({names.join(QStringLiteral(", ")), what});
  }
  return rows;
}

QString shortcutTableMarkdown() {
  // The header and its separator row come first; each shortcut row then adds one line, keeping the
  // table's order.
  QString out = QStringLiteral("| Keys | What they do |\n|---|---|\n");
  for (const ShortcutRow &row : shortcutRows())
    out += QStringLiteral("| %1 | %2 |\n").arg(row.keys, row.what);
  return out;
}
