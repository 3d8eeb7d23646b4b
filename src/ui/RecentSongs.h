#pragma once
// The songs the user opened last (File > Open Recent): at most ten paths,
// the newest first, without repeats, kept in the settings store so they hold
// across launches.
#include <QStringList>

namespace RecentSongs {

constexpr int kMax = 10;

QStringList list();
// Puts `path` first (moving it up when it is already listed).
void add(const QString &path);
void remove(const QString &path);
void clear();

}  // namespace RecentSongs
