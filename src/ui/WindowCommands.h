#pragma once
// The window's commands in one table: the menu each one sits in, its title
// and its keys. The window makes its actions from it, the keyboard shortcuts
// dialog (F1) lists it, and the README's shortcut table is written from it,
// so the three cannot disagree.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

enum class Command {
  OpenSong,
  PasteAudio,
  SaveProject,
  SaveProjectAs,
  Projects,
  ExportMovie,
  Quit,
  Undo,
  Redo,
  Preferences,
  Themes,
  ParametersPanel,
  FullScreen,
  PlayPause,
  ToStart,
  ToEnd,
  BackOne,
  ForwardOne,
  BackTen,
  ForwardTen,
  Shortcuts,
  About,
  Escape,
  Count
};

struct CommandInfo {
  Command command;
  // "File", "Edit", "View", "Playback", "Help"; empty for a key that has no
  // menu entry of its own (Escape).
  const char *menu;
  const char *title;
  // Portable key names ("Ctrl+Shift+S"); several are separated by "; ".
  const char *keys;
  // What the key does, for the shortcut list (the title when empty).
  const char *description;
};

// Every command, in menu order.
const std::vector<CommandInfo> &windowCommands();
const CommandInfo &commandInfo(Command command);
QList<QKeySequence> commandKeys(Command command);

// One row per command that has keys: its keys (as the desktop writes them,
// "Ctrl+O") and what it does.
struct ShortcutRow {
  QString keys;
  QString what;
};
std::vector<ShortcutRow> shortcutRows();
// The same rows as a Markdown table, as the README shows them.
QString shortcutTableMarkdown();
