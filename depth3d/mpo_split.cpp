// Splitting an MPO file into its two JPEG pictures without decoding them. The file is looked at
// through a window of 65533 bytes that moves forward as the pictures are copied. Each picture
// gets a fresh head: the start marker, its own JFIF segment or a standard one, and its Exif
// segment; the multi-picture segment after them is dropped; everything from the next segment
// up to and including the end marker is copied unchanged.
#include "depth3d/mpo_split.h"

#include <algorithm>
#include <cstdint>

#include "app/io/file_access.h"

namespace veltran {

namespace {

constexpr int kWindow = 65533;

// A JFIF segment for pictures that come without one: version 1.01, 1200 × 1200 dots per inch.
constexpr std::uint8_t kJfifSegment[18] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01,
                                           0x01, 0x01, 0x04, 0xB0, 0x04, 0xB0, 0x00, 0x00};

// The window of the file starting at `base`; bytes outside the data read as 0.
class Window {
public:
    explicit Window(const Bytes& file) : file_(file) { readAt(0); }

    void readAt(std::size_t base)
    {
        base_ = std::min(base, file_.size());
        n_ = int(std::min<std::size_t>(kWindow, file_.size() - base_));
    }
    int n() const { return n_; }
    std::size_t base() const { return base_; }
    std::uint8_t operator[](int i) const { return i >= 0 && i < n_ ? file_[base_ + std::size_t(i)] : 0; }
    bool moreAfter() const { return base_ + std::size_t(n_) < file_.size(); }
    const Bytes& file() const { return file_; }

private:
    const Bytes& file_;
    std::size_t base_ = 0;
    int n_ = 0;
};

struct Marker {
    int code = 0;
    int length = 0;  // the whole segment, marker included, as a 16-bit number
};

// Moves i to the next marker: a 0xFF not followed by 0x00 (stuffing) or 0xFF (fill). The scan
// ends at the window's last full pair of bytes.
Marker scanMarker(const Window& w, int& i)
{
    while (i < w.n() - 2 && (w[i] != 0xFF || w[i + 1] == 0x00 || w[i + 1] == 0xFF)) ++i;
    return {w[i + 1], (w[i + 2] * 256 + w[i + 3] + 2) & 0xFFFF};
}

void appendSegment(Bytes& head, const Window& w, int i, int length)
{
    for (int k = 0; k < length; ++k) head.push_back(w[i + k]);
}

struct PartEnd {
    bool found = false;
    Bytes bytes;                   // the picture as it is written
    bool another_follows = false;  // the end marker was found with data after it
    std::size_t next_base = 0;     // the end marker's second byte
};

// The picture that starts at window position i.
PartEnd splitPart(Window& w, int i)
{
    Bytes head{0xFF, 0xD8};
    if (w[i] == 0xFF && w[i + 1] == 0xD8) i += 2;
    Marker m = scanMarker(w, i);
    if (m.code == 0xE0) {
        appendSegment(head, w, i, m.length);
        i += m.length;
        m = scanMarker(w, i);
    } else {
        head.insert(head.end(), std::begin(kJfifSegment), std::end(kJfifSegment));
    }
    // The Exif segment is kept and the multi-picture segment dropped; whatever else follows
    // stays, so a plain JPEG file under an MPO name comes out whole.
    if (m.code == 0xE1) {
        appendSegment(head, w, i, m.length);
        i += m.length;
        m = scanMarker(w, i);
    }
    if (m.code == 0xE2) {
        i += m.length;
        m = scanMarker(w, i);
    }
    while (m.code < 0xC0 && i < w.n() - 1) {  // no marker a picture starts with: look further
        i += 1;
        m = scanMarker(w, i);
    }
    if (!(i < w.n() - 1)) return {};

    Bytes out = std::move(head);
    bool found_end = false;
    for (;;) {
        if (i + 1 < w.n() && w[i] == 0xFF && w[i + 1] == 0xD9) {
            found_end = true;
            break;
        }
        if (i >= w.n()) break;  // the data end without an end marker
        out.push_back(w[i]);
        ++i;
        if (i >= w.n() - 2 && w.moreAfter()) {
            w.readAt(w.base() + std::size_t(i));
            i = 0;
        }
    }
    if (found_end) out.insert(out.end(), {0xFF, 0xD9});
    return {true, std::move(out), found_end && i < w.n() - 2, w.base() + std::size_t(i) + 1};
}

// The next picture's start: a 0xFF followed by a code from 0xC0 to 0xFE, found in the file
// from the window's base on; -1 when there is none. A start beyond the window's last two bytes
// moves the window to it.
int findNextStart(Window& w)
{
    const Bytes& f = w.file();
    for (std::size_t p = w.base(); p + 1 < f.size(); ++p) {
        if (f[p] == 0xFF && f[p + 1] >= 0xC0 && f[p + 1] < 0xFF) {
            if (p - w.base() >= std::size_t(std::max(w.n() - 2, 0))) {
                w.readAt(p);
                return 0;
            }
            return int(p - w.base());
        }
    }
    return -1;
}

}  // namespace

std::vector<Bytes> mpoparts(const Bytes& file)
{
    std::vector<Bytes> parts;
    Window w(file);
    if (w.n() < 2 || w[0] != 0xFF || w[1] != 0xD8) return parts;

    PartEnd first = splitPart(w, 0);
    if (!first.found) return parts;
    parts.push_back(std::move(first.bytes));
    if (!first.another_follows) return parts;

    w.readAt(first.next_base);
    const int start = findNextStart(w);
    if (start < 0) return parts;
    PartEnd second = splitPart(w, start);
    if (second.found) parts.push_back(std::move(second.bytes));
    return parts;
}

int splitmpo(const std::string& mpoPath)
{
    const std::vector<Bytes> parts = mpoparts(readWholeFile(mpoPath));
    const std::string stem = mpoPath.substr(0, mpoPath.size() >= 4 ? mpoPath.size() - 4 : 0);
    for (std::size_t k = 0; k < parts.size(); ++k)
        writeFileAtomically(stem + "_mpo" + std::to_string(k + 1) + ".jpg", parts[k]);
    return int(parts.size());
}

}  // namespace veltran
