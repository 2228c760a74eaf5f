// The program's way in and out for pictures: every file is read through loadimage into
// bmp_load and every generated picture is written through savejpg into current_folder, under
// names built by the rule of generated files.
#pragma once

#include <functional>
#include <string>

#include "engine/saved_names.h"
#include "engine/workspace.h"

namespace veltran {

// True when loadimage decodes a file of this name (case-insensitive): .bmp, .jpg, .jpeg, .jps,
// .png, .gif, .dng, .cr2, .nef, and any name with ".tif" in its last five characters.
bool decodesByExtension(const std::string& name);

// Reads current_folder + the bare name of `fileName` into bmp_load and sets load_width,
// load_height and loaded_file_name. A name of another type (".mpo", ".txt") leaves bmp_load as
// it was. A file that cannot be decoded throws UserError and leaves bmp_load unchanged.
// `spare`, when given: a picture whose memory the new one may take over, which then receives
// the picture bmp_load held (a series loaded frame after frame then allocates no new memory).
void loadimage(Workspace& ws, const std::string& fileName, Image* spare = nullptr);


// Writes `image` as current_folder + name without its extension + output_format, choosing
// output_format from the name first when it is "asis" (the choice then stays). JPEG files are
// baseline at quality 90. Sets last_saved_name. An existing file is replaced without asking;
// a failed write throws UserError and leaves it intact. JPEG and PNG files carry
// ws.source_metadata (resized to the picture, see picture_metadata.h) unless ws.strip_metadata.
void savejpg(Workspace& ws, const Image& image, const std::string& name);

// Reads the camera data and colour profile of the file at `path` into ws.source_metadata, the
// data savejpg puts into the JPEG and PNG files it writes (nothing while ws.strip_metadata).
// Data that cannot be read leaves the files without any; metadatanote then says why.
void takesourcemetadata(Workspace& ws, const std::string& path);
// "The camera data of NAME cannot be read (why), so ..." naming the first source whose data
// takesourcemetadata found unreadable since the last call; empty otherwise.
std::string metadatanote(Workspace& ws);

// True when the caller must not write `full`: the file exists and `askOverwrite` (the question
// "Overwrite existing file?") did not answer yes.
bool dateida(const std::string& full, const std::function<bool()>& askOverwrite);

// --- Names of generated files.

// The text before the last "." of a name (the whole name when it has none).
std::string withoutExtension(const std::string& name);
// The subfolder number of a batch run, two digits: "03", "12", "123".
std::string batchFolderPart(int number);
// "_" + the first marked file's name without its extension.
std::string originalNamePart(const std::string& firstMarkedName);

struct GeneratedName {
    std::string timecode;            // five characters, only for time-stamped stacking results
    int batch_folder_number = 0;     // above 0 only during a subfolder batch
    bool with_original_name = false; // the producer puts original_name_part after the prefix
    std::string tag;                 // the operation's tag and parameter suffixes
};
// timecode + batch folder part + file_prefix + original_name_part + tag + output_format (no
// extension while output_format is still "asis": savejpg then chooses ".jpg").
std::string generatedName(const Workspace& ws, const GeneratedName& parts);

}  // namespace veltran
