// Listing a folder's subfolders and the pictures of a subfolder for the batch.
#include "app/io/folder_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/io/imagefiles.h"
#include "engine/errors.h"

namespace fs = std::filesystem;

namespace veltran {

namespace {

// Every entry of the folder with whether it is a folder (links followed).
template <class Take>
void eachEntry(const std::string& folder, Take take)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        const bool dir = it->is_directory(kind);
        const bool file = !dir && it->is_regular_file(kind);
        take(it->path().filename().string(), dir, file);
    }
    if (ec) throw UserError("The folder " + folder + " cannot be read: " + ec.message() + ".");
}

}  // namespace

std::vector<std::string> subfoldernames(const std::string& folder)
{
    std::vector<std::string> names;
    eachEntry(folder, [&names](const std::string& name, bool dir, bool) {
        if (dir && !name.empty() && name[0] != '.') names.push_back(name);
    });
    return names;
}

std::vector<std::string> subfolderpictures(const std::string& folder)
{
    std::vector<std::string> names;
    eachEntry(folder, [&names](const std::string& name, bool, bool file) {
        if (file && name.rfind("vn", 0) != 0 && decodesByExtension(name)) names.push_back(name);
    });
    // The order of the folder itself differs between file systems; a stack's frames must not.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    std::sort(names.begin(), names.end(), [&lower](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

}  // namespace veltran
