// The camera data and colour profile of a source picture, kept as the bytes the file held so
// that every picture generated from it can carry them: the EXIF block (TIFF-structured), the
// IPTC records, the XMP packet and the ICC colour profile. Reading and writing them is the
// business of the file layer; the engine only keeps them beside the working images.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veltran {

struct PictureMetadata {
    std::string source;              // bare name of the file the data came from ("" when none)
    std::vector<std::uint8_t> exif;  // TIFF-structured EXIF block, without the "Exif\0\0" header
    std::vector<std::uint8_t> iptc;  // IPTC-IIM records
    std::string xmp;                 // the XMP packet
    std::vector<std::uint8_t> icc;   // the ICC colour profile
    // Why the source's data could not be read (a damaged EXIF block); the results are then
    // written without any.
    std::string problem;

    // No data, from the named file.
    static PictureMetadata from(std::string name)
    {
        PictureMetadata m;
        m.source = std::move(name);
        return m;
    }
    bool empty() const { return exif.empty() && iptc.empty() && xmp.empty() && icc.empty(); }
};

}  // namespace veltran
