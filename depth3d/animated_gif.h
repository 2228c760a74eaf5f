// The animated GIF generator: the marked pictures of the list, in list order, become one GIF
// file that loops forever, each frame shown for the slide show's interval; with the slide
// show's "Go backwards" the sequence runs forward and back without repeating its end frames.
#pragma once

#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "engine/errors.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

struct AnimatedGifSettings {
    int delay = 50;              // hundredths of a second: the slide show's interval in ms div 10
    bool back_and_forth = true;  // the slide show's "Go backwards"
};

// The frames of the file as numbers of the pictures read (0-based): 0 … n − 1, then with
// back_and_forth and n > 2 also n − 2 down to 1.
std::vector<int> gifframeorder(int n, bool backAndForth);

// The result window's animation speed in percent for a delay: 2200 div (delay + 1).
int gifspeed(int delay);

struct AnimatedGifOutcome {
    std::string name;                   // the file written into the current folder
    int width = 0, height = 0;
    int frames = 0;                     // frames in the file
    bool listed = false;                // "[_] " + name was put at the top of the list
    bool stopped = false;               // Stop was pressed: nothing was written
    std::vector<SkippedFile> left_out;  // marked files that could not be read, and why
    // "… could not be read (why) and was left out of the animated GIF." or empty.
    std::string message() const;
};

inline constexpr const char* kNoMarkedForGif =
    "No image is marked. Please mark the images of the animated GIF in the list ([X]).";

// `makeanimatedgif`: reads the marked entries of `list` through hooks.load (sizes checked first
// through hooks.probe where given), writes the GIF as ws.current_folder + name and puts
// "[_] " + name at the top of the list (and through hooks.list_insert) unless the list holds
// it. The name is a plain file name taken as typed. A file that cannot be read is left out and
// named; a picture of another size than the first is refused before anything is written.
AnimatedGifOutcome makeanimatedgif(Workspace& ws, std::vector<std::string>& list, const std::string& name,
                                   const AnimatedGifSettings& settings, const StackHooks& hooks);

// Two or more pictures of one size as an animated GIF in the given order (the rocking GIF).
Bytes animatedgifof(const std::vector<const Image*>& frames, const AnimatedGifSettings& settings);

}  // namespace veltran
