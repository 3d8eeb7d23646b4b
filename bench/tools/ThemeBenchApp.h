#pragma once
// What a program that draws themes outside the application sets up first:
// the offscreen platform unless another is named, a throwaway home for the
// settings and the blurred picture copies unless QUORREL_HOME names one, the
// Qt application, and the theme settings read from that home. Made first
// thing in main and kept until its end.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/ThemeSettingsSnapshot.h"

class ThemeBenchApp {
 public:
  ThemeBenchApp(int &argc, char **argv) : environment_(setUp(home_)), app_(argc, argv) {
    setThemeSettingsSource(&themeSettingsFromStore);
  }

 private:
  static bool setUp(const QTemporaryDir &home) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("QUORREL_HOME")) setenv("QUORREL_HOME", home.path().toLocal8Bit().constData(), 1);
    return true;
  }

  QTemporaryDir home_;
  bool environment_;  // set before the application starts
  QGuiApplication app_;
};
