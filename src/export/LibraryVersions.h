#pragma once
// The media libraries the movies are made with, their versions and licences,
// as the About box lists them.
#include <QString>
#include <vector>

struct LibraryVersion {
  QString name;
  QString version;
  QString licence;
};

// FFmpeg (its version and the licence it was built under) and x264.
std::vector<LibraryVersion> mediaLibraryVersions();
