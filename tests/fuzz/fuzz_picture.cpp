// Fuzz target: the decoder choice by content and name, as loadimage makes it. The first byte
// picks the file's name, so one input can try content that disagrees with its extension (a
// TIFF named like a raw file, a bitmap named .jpg, a file of no known type).
#include <iterator>

#include "app/io/image_decoder.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const kNames[] = {"f.jpg", "f.png", "f.gif", "f.bmp", "f.tif", "f.dng",
                                         "f.cr2", "f.nef", "f.jps", "f.TIFF", "f.mpo", "f.txt"};
    if (size == 0) return 0;
    const std::string name = kNames[data[0] % std::size(kNames)];
    const veltran::ByteView file(data + 1, size - 1);
    veltran::sniffFormat(file);
    veltran::fuzz::pictureOrRefusal(name, [&] { return veltran::decodePicture(file, name); });
    return 0;
}
