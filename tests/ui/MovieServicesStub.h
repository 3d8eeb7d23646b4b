#pragma once
// A movie dialog that reaches no real desktop: nothing is played, shown or
// saved elsewhere, and Instagram is never offered.
#include <QString>
#include <QUrl>

#include "ui/screens/MovieDialog.h"

namespace uitest {

inline MovieDialogServices quietMovieServices(const QString &moviesFolder) {
  MovieDialogServices services;
  services.openUrl = [](const QUrl &) { return true; };
  services.chooseSavePath = [](QWidget *, const QString &) { return QString(); };
  services.instagramAvailable = [] { return false; };
  services.showInFolder = [](const QString &) { return true; };
  services.moviesFolder = moviesFolder;
  return services;
}

}  // namespace uitest
