// The rule of the names savejpg writes.
#include "engine/saved_names.h"

#include <algorithm>
#include <cctype>

namespace veltran {

std::string formatForName(const std::string& name)
{
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The extension is searched anywhere in the lowercased name, in this order, so "a.BMP.png"
    // gives ".bmp"; names matching none give ".jpg".
    if (n.find(".bmp") != std::string::npos) return ".bmp";
    if (n.find(".png") != std::string::npos) return ".png";
    if (n.find(".gif") != std::string::npos) return ".gif";
    return ".jpg";
}

std::string withoutSaveExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    std::string out = name;
    // Erases size − dot characters from the first place the last extension's text occurs: for
    // "photo.tif" that is position 5, leaving "photo".
    out.erase(name.find(name.substr(dot)), name.size() - dot);
    return out;
}

std::string savedname(const Workspace& ws, const std::string& name)
{
    // With "asis", "Shot.PNG" becomes "Shot.png"; otherwise the workspace's format replaces the
    // extension.
    return withoutSaveExtension(name) + (ws.output_format == "asis" ? formatForName(name) : ws.output_format);
}

std::string namestem(const std::string& name)
{
    // Everything before the last dot, or the whole name when there is none.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace veltran
