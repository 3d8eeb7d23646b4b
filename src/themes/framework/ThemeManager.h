#pragma once
// The registry of the twelve themes: names, icons and which class each index
// creates. The index is the theme's identity wherever it is stored.
//
// Each theme's .cpp in src/themes defines `void registerTheme_<ClassName>()`
// calling ThemeManager::registerTheme(index, factory); the build generates the
// call list, so adding a theme file is all it takes.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "themes/framework/ThemeBase.h"

class ThemeManager {
 public:
  using Factory =
      std::function<ThemePtr(const std::shared_ptr<AudioEngine> &, const Rect &, const QByteArray *)>;

  static int getNumThemes();
  static std::optional<QString> getNameForTheme(int index);
  static QImage getAvatarForTheme(int index);
  // A new theme of the index's class; nullptr for an unknown index or a theme
  // this build does not have (error says which).
  static ThemePtr createThemeByIndex(int index, const std::shared_ptr<AudioEngine> &engine, const Rect &frame,
                                     const QByteArray *state, QString *error = nullptr);

  static void registerTheme(int index, Factory factory);
};
