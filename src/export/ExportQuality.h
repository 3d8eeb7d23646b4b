#pragma once
// The export qualities the user picks from, each a movie size and a video bit
// rate. The settings, the command line and the renderer all read this one
// table.
#include <QString>
#include <cstdint>

#include "scene/Geometry.h"

struct ExportQuality {
  Size size;
  int64_t bitrate = 0;  // bits per second
};

// 0: 848 x 478 at 3 Mbit/s (an even height, so the encoder takes every row as
// drawn), 1: 1280 x 720 at 6 Mbit/s, anything else:
// 1920 x 1080 at 12 Mbit/s.
ExportQuality exportQuality(int32_t quality);

// The bit rate of the tallest quality a movie `height` pixels high reaches
// (the smallest quality's below 720).
int64_t exportBitrateForHeight(double height);

// How the settings name a quality: the movie's size as written, "W × H".
QString exportQualityLabel(int32_t quality);
