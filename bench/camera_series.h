// The series the series benchmarks run on: ten frames of the sample scene at 6000 × 4000, held
// in memory as camera JPEGs (quality 95), "sample_01.jpg" … in list order, rendered and encoded
// once per program.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "engine/sample_series.h"

namespace veltran::bench {

constexpr int kWidth = 6000, kHeight = 4000, kFrames = 10;

inline const std::map<std::string, Bytes>& frames()
{
    static const std::map<std::string, Bytes> files = [] {
        SampleSeriesSettings set;
        set.width = kWidth;
        set.height = kHeight;
        set.frames = kFrames;
        const SampleScene scene = rendersamplescene(set);
        std::map<std::string, Bytes> f;
        for (int i = 0; i < kFrames; ++i)
            f[sampleframename(i)] = encodeJpeg(sampleframe(scene, i), JpegSettings{95});
        return f;
    }();
    return files;
}

// Every frame as a marked line of the image list.
inline std::vector<std::string> markedList()
{
    std::vector<std::string> list;
    for (const auto& [name, bytes] : frames()) list.push_back("[X] " + name);
    return list;
}

}  // namespace veltran::bench
