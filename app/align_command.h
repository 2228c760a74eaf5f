// The Stack menu's "Auto-align positions && resize" (F6): every marked entry of the image list
// is aligned outward from the middle one and replaced by its aligned "xy" copy, with the result
// window showing the frames as they are aligned.
#pragma once

#include "engine/align.h"

namespace veltran {

struct Workspace;
class ImageList;
class TForm4;

// `Autoadjustxypositions1Click`. Does nothing with fewer than two marked entries. A middle
// entry that cannot be read ends it with a message before anything changes; other files that
// cannot be aligned keep their entries and are named in a message at the end.
AlignOutcome Autoadjustxypositions1Click(Workspace& ws, ImageList& list, TForm4& resultWindow);

}  // namespace veltran
