// Helpers of the stacking tests: series of tiny pictures held in memory, served to the run
// through its file hooks, with a record of what the run read and wrote.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran::testing {

struct MemoryFiles {
    std::map<std::string, Image> files;       // readable pictures by bare name
    std::map<std::string, Image> written;     // what savejpg and the step export wrote
    std::vector<std::string> loads;           // names read, in order
    int probes = 0;

    StackHooks hooks()
    {
        StackHooks h;
        h.load = [this](Workspace& ws, const std::string& name) {
            loads.push_back(name);
            // Files the run wrote itself read back as written.
            auto it = files.find(name);
            if (it == files.end()) it = written.find(name);
            if (it == written.end()) throw UnreadableFile(name, "not a picture");
            ws.bmp_load = it->second;
            ws.load_width = std::uint16_t(ws.bmp_load.width());
            ws.load_height = std::uint16_t(ws.bmp_load.height());
            ws.loaded_file_name = name;
        };
        h.probe = [this](Workspace&, const std::string& name) -> std::optional<FrameSize> {
            ++probes;
            auto it = files.find(name);
            if (it == files.end()) throw UnreadableFile(name, "not a picture");
            return FrameSize{it->second.width(), it->second.height()};
        };
        h.save = [this](Workspace& ws, const Image& image, const std::string& name) {
            // Extension handling as savejpg does it for a known output format.
            std::string bare = name;
            const auto dot = bare.rfind('.');
            if (dot != std::string::npos) bare.erase(dot);
            ws.last_saved_name = bare + ws.output_format;
            written[ws.last_saved_name] = image;
        };
        h.write_bitmap = [this](const Image& image, const std::string& path) { written[path] = image; };
        return h;
    }
};

// A series from the sample scene: frame i is "f<i>.jpg", listed top to bottom, all marked.
inline std::vector<std::string> addSampleSeries(MemoryFiles& mem, int width, int height, int frames)
{
    SampleSeriesSettings set;
    set.width = width;
    set.height = height;
    set.frames = frames;
    const SampleScene scene = rendersamplescene(set);
    std::vector<std::string> list;
    for (int i = 0; i < frames; ++i) {
        const std::string name = "f" + std::to_string(i + 1) + ".jpg";
        mem.files[name] = sampleframe(scene, i);
        list.push_back("[X] " + name);
    }
    return list;
}

inline Workspace& quiet(Workspace& ws)
{
    ws.output_format = ".jpg";
    return ws;
}

}  // namespace veltran::testing
