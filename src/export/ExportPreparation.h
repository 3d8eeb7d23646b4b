#pragma once
// Readying a frame provider (the theme) for a movie, the same way for the
// application's export, `quorrel render` and `quorrel frame`.
#include "export/VideoFrameProviderDelegate.h"
#include "scene/Geometry.h"

// How many frames a movie of a song `seconds` long holds at fps: every frame
// k with k / fps < seconds (so 300 for 10 s at 30, 301 for 10.01 s, none for
// 0 s or a song whose length is not a number).
int movieFrameCount(float seconds, int fps = 30);

// Gives the provider the movie's frame (0, 0, size) and its frame rate, draws
// song time 0 once (so everything laid out for the new size exists) and then
// resets it, so the first movie frame starts from a clean state as every
// later export does. Returns movieFrameCount of the provider's song.
int prepareForExport(VideoFrameProviderDelegate &provider, Size size, int fps = 30);
