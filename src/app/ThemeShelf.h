#pragma once
// What the themes not on screen keep until they come back: each one's last
// parameter values (their stored form) and its pictures.
//
// Every theme names its picked pictures after the parameter's index
// ("image0.png", ...), so two themes would use the same files. A theme that
// is put aside therefore takes its pictures (and their square companions)
// out of the writable folder into a folder of its own, "themes/<index>/", and
// brings them back when it returns: the writable folder always holds the
// pictures of the theme on screen.
#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <optional>

class ThemeShelf {
 public:
  // Keeps a theme's values and moves its pictures (the names it uses that are
  // files in the writable folder) into its folder, in place of what it held.
  void put(int index, const QByteArray &values, const QStringList &pictures);
  // Takes a theme back: its values (none when it was never put aside), its
  // pictures moved back into the writable folder.
  std::optional<QByteArray> take(int index);
  // Drops what a theme kept, pictures included (a project brings its own).
  void forget(int index);
  bool holds(int index) const { return values_.count(index) != 0; }

  // As stored beside the working state: {"<index>": values, ...}; reading
  // ignores entries that are not an index with data.
  QVariantMap toStored() const;
  void fromStored(const QVariantMap &stored);

  // The folder a theme's pictures wait in, ending in "/".
  static QString folderOf(int index);

 private:
  std::map<int, QByteArray> values_;
};
