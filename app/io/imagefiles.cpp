// loadimage, savejpg, the overwrite decision and the parts of generated names.
#include "app/io/imagefiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/picture_metadata.h"

namespace veltran {

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lowerCase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    // The size check comes first, so the subtraction in compare cannot wrap for a tail longer than
    // the name.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Any format other than ".jpg", ".png" or ".gif" is written as BMP; only JPEG and PNG receive the
// colour profile.
Bytes encodeFor(const Image& image, const std::string& format, ByteView icc)
{
    if (format == ".jpg") return encodeJpeg(image, JpegSettings{90, icc});
    if (format == ".png") return encodePng(image, icc);
    if (format == ".gif") return encodeGif(image);
    return encodeBmp(image);
}

}  // namespace

bool decodesByExtension(const std::string& name)
{
    const std::string n = lowerCase(name);
    for (const char* ext : {".bmp", ".jpg", ".jpeg", ".jps", ".png", ".gif", ".dng", ".cr2", ".nef"})
        if (endsWith(n, ext)) return true;
    // Searching from five characters before the end matches both ".tif" and ".tiff": for "x.tiff"
    // (length 6) the search starts at index 1 and finds ".tif" there; names shorter than five
    // characters are searched from the start.
    const std::size_t last5 = n.size() >= 5 ? n.size() - 5 : 0;
    return n.find(".tif", last5) != std::string::npos;
}

void loadimage(Workspace& ws, const std::string& fileName, Image* spare)
{
    const std::string bare = bareName(fileName);
    const std::string full = ws.current_folder + bare;
    // A stereo JPEG (.jps) is an ordinary JPEG file holding both halves side by side; the
    // content decides the decoder, so it is read under its own name.
    if (decodesByExtension(full)) {
        // bmp_load stays as it was if this throws
        Image picture = decodePictureFile(full, spare ? std::move(*spare) : Image());
        if (spare) *spare = std::move(ws.bmp_load);
        ws.bmp_load = std::move(picture);
    }
    // These are set even when the name was not decoded, so they describe whatever bmp_load still
    // holds.
    ws.load_width = std::uint16_t(ws.bmp_load.width());
    ws.load_height = std::uint16_t(ws.bmp_load.height());
    ws.loaded_file_name = bare;
}

void savejpg(Workspace& ws, const Image& image, const std::string& name)
{
    if (image.empty()) throw UserError("There is no picture to save.");
    // Writing the choice back into output_format makes it stick for every later save and for
    // generatedName.
    if (ws.output_format == "asis") ws.output_format = formatForName(name);
    const std::string path = ws.current_folder + withoutSaveExtension(name) + ws.output_format;
    // BMP and GIF files carry no camera data; the depth map holds depths, not colours, so it
    // carries the camera data without the colour profile.
    const bool carries = !ws.strip_metadata && (ws.output_format == ".jpg" || ws.output_format == ".png") &&
                         !ws.source_metadata.empty();
    // The depth map is recognised by object identity, not content: only ws.bmp_depthmap itself is
    // written without the colour profile.
    const PictureMetadata data =
        carries ? resultMetadata(ws.source_metadata, image.width(), image.height(), &image != &ws.bmp_depthmap)
                : PictureMetadata{};
    // The profile goes in through the encoder, and EXIF, IPTC and XMP are added to the encoded
    // bytes afterwards.
    writeFileAtomically(path, embedMetadata(encodeFor(image, ws.output_format, data.icc), data));
    ws.last_saved_name = bareName(path);
}

void takesourcemetadata(Workspace& ws, const std::string& path)
{
    // While strip_metadata is set, the file is not read at all; only its name is recorded.
    ws.source_metadata = ws.strip_metadata ? PictureMetadata::from(bareName(path)) : readPictureMetadataFile(path);
    const PictureMetadata& m = ws.source_metadata;
    // Only the first unreadable source is noted; later ones are dropped until metadatanote empties
    // the note.
    if (!m.problem.empty() && ws.metadata_note.empty())
        ws.metadata_note = "The camera data of " + m.source + " cannot be read (" + m.problem +
                           "), so the pictures made from it are written without camera data.";
}

// std::exchange hands back the note and clears it, so each note is reported once.
std::string metadatanote(Workspace& ws) { return std::exchange(ws.metadata_note, std::string()); }

bool dateida(const std::string& full, const std::function<bool()>& askOverwrite)
{
    std::error_code ec;
    // The error_code form never throws: a failed check counts as no file, so the caller may write.
    if (full.empty() || !std::filesystem::exists(full, ec)) return false;
    // Without a callback, an existing file is never overwritten.
    return !(askOverwrite && askOverwrite());
}

std::string withoutExtension(const std::string& name)
{
    // Only the last dot counts: "a.b.jpg" gives "a.b".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string batchFolderPart(int number)
{
    // Only numbers below 10 are padded: 3 gives "03", 123 stays "123".
    std::string part = number < 10 ? "0" : "";
    part += std::to_string(number);
    return part;
}

std::string originalNamePart(const std::string& firstMarkedName)
{
    std::string part = "_";
    part += withoutExtension(firstMarkedName);
    return part;
}

std::string generatedName(const Workspace& ws, const GeneratedName& parts)
{
    // With no timecode, batch folder 3, prefix "p", tag "t" and ".png" the result is "03pt.png".
    std::string name = parts.timecode;
    if (parts.batch_folder_number > 0) name += batchFolderPart(parts.batch_folder_number);
    name += ws.file_prefix;
    if (parts.with_original_name) name += ws.original_name_part;
    name += parts.tag;
    if (ws.output_format != "asis") name += ws.output_format;
    return name;
}

}  // namespace veltran
