// Helpers every codec shares: the reading-failure sentence, the size limit, grey-to-colour rows.
#include "app/io/codecs.h"

#include <algorithm>

namespace veltran {

// Never returns; every codec failure passes through here.
void throwUnreadable(const std::string& name, const std::string& reason)
{
    throw UnreadableFile(name, reason);
}

// Zero or negative sizes are refused first. After that, any non-empty text from pictureSizeProblem
// becomes the reason.
void checkPictureSize(const std::string& name, std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throwUnreadable(name, "the file announces a picture without pixels");
    const std::string problem = pictureSizeProblem(width, height);
    if (!problem.empty()) throwUnreadable(name, problem);
}

const std::uint8_t* bgrRow(const Image& image, int y, std::vector<std::uint8_t>& scratch)
{
    // A colour row is returned as it is. A grey row is tripled into scratch, and the pointer stays
    // valid until scratch changes.
    if (!image.isGrey()) return image.row(y);
    scratch.resize(std::size_t(image.width()) * 3);
    const std::uint8_t* g = image.row(y);
    for (int x = 0; x < image.width(); ++x) std::fill_n(&scratch[std::size_t(x) * 3], 3, g[x]);
    return scratch.data();
}

}  // namespace veltran
