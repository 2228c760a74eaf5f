// Camera data (EXIF, IPTC, XMP) and colour profiles in and out of picture files: read from
// JPEG, TIFF, PNG and camera raw files, written into the JPEG and PNG files the program
// generates, so a result keeps the camera, lens, exposure and date of its frames.
#pragma once

#include <string>

#include "app/io/codecs.h"
#include "engine/picture_metadata.h"

namespace veltran {

// The data of a file held in memory; `name` is its bare name. Never throws: a damaged block
// gives empty data with the reason in `problem`; a picture without any gives empty data.
PictureMetadata readPictureMetadata(ByteView file, const std::string& name);
// The same for a file on disc; a file that cannot be read gives the reason in `problem`.
PictureMetadata readPictureMetadataFile(const std::string& path);

// What a generated picture of `width` × `height` carries of a source's data: the picture
// dimensions are the new ones, the embedded thumbnail and the file-structure tags of the
// source are dropped, and the software tag names this program. Orientation and dates stay.
// `withProfile` false leaves the colour profile out (pictures that hold data, not colours); so
// does a profile of other colours than RGB (a CMYK or grey source: the result is RGB).
PictureMetadata resultMetadata(const PictureMetadata& source, int width, int height, bool withProfile);

// Puts the EXIF, IPTC and XMP data into an encoded JPEG or PNG file (the colour profile goes
// in through the encoder). Other formats are returned unchanged. Throws UserError when the
// data cannot be written.
Bytes embedMetadata(Bytes encoded, const PictureMetadata& data);

// "VELTRAN <version>", the software tag of generated pictures.
std::string softwareName();

}  // namespace veltran
