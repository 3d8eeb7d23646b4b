#pragma once
// The files Quorrel keeps for itself in the writable folder, which no output
// (a movie, a frame, a copy) may replace: the settings store (which also holds
// the project list and the working state), the working song "audio.wav", the
// "state.dict" a project load leaves, and everything in the "projects" folder.
#include "scene/OutputFile.h"

namespace ownfiles {

output::Protection protection();

}  // namespace ownfiles
