#pragma once
// The registry of the themes: names, icons and which class each index
// creates. The index is the theme's identity wherever it is stored.
//
// Each theme describes itself once, in its own .cpp in src/themes: a function
// `ThemeRecord themeRecord_<ClassName>()` returns its record. The build
// generates the list of those calls, so adding a theme file is all it takes;
// the count, the names, the command line's help and its range checks all
// come from the records.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "themes/framework/ThemeBase.h"

struct ThemeRecord {
  using Factory =
      std::function<ThemePtr(const std::shared_ptr<AudioEngine> &, const Rect &, const QByteArray *)>;

  // The theme's identity in stored states and projects: never changes, and
  // the indices of all themes run from 0 without a gap.
  int index = -1;
  // The name users see.
  const char *name = "";
  // The chooser icon: a resource picture's name without ".png".
  const char *icon = "";
  Factory create;
};

class ThemeManager {
 public:
  static int getNumThemes();
  // Whether a theme has this index.
  static bool isTheme(int64_t index);
  // The theme index a user wrote; none when the text is not a whole number
  // that names a theme.
  static std::optional<int> themeFromText(const QString &text);
  // "0 to N": the indices there are, for messages.
  static QString indexRange();
  static std::optional<QString> getNameForTheme(int index);
  static QImage getAvatarForTheme(int index);
  // A new theme of the index's class; nullptr for an unknown index (error
  // says why).
  static ThemePtr createThemeByIndex(int index, const std::shared_ptr<AudioEngine> &engine, const Rect &frame,
                                     const QByteArray *state, QString *error = nullptr);

  // What is wrong with a set of records (any order): an index used twice, a
  // gap, a record without a name or factory; none when they make a table.
  static std::optional<QString> checkRecords(const std::vector<ThemeRecord> &records);
};
