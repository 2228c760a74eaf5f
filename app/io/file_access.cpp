// Whole-file reading and writing through a temporary file that replaces the target by renaming.
#include "app/io/file_access.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace veltran {

namespace {

// Closes the stream when the owning File goes out of scope.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Puts read failures into words; any code not listed falls back to the system text.
std::string reasonFor(int error)
{
    switch (error) {
    case ENOENT: return "the file does not exist";
    case EACCES:
    case EPERM: return "access is denied";
    case EISDIR: return "it is a folder";
    case ENOMEM: return "there is not enough memory";
    default: return std::strerror(error);
    }
}

// Write failures are worded in terms of the folder, because the temporary file is created there.
std::string writeReasonFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "the folder does not exist";
    case EACCES:
    case EPERM: return "the folder is not writable (no permission)";
    case EROFS: return "the folder is on a read-only disk";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "the disk is full";
    case EFBIG: return "the file is larger than the disk or the system allows";
    case EISDIR: return "a folder of that name is in the way";
    default: return std::strerror(error);
    }
}

// Keeps the trailing delimiter: "a/b.png" gives "a/", and a bare name gives an empty folder.
std::string folderOf(const std::string& path) { return path.substr(0, path.size() - bareName(path).size()); }

[[noreturn]] void throwUnwritable(const std::string& path, int error)
{
    const std::string folder = folderOf(path);
    throw UserError(bareName(path) + " could not be written" + (folder.empty() ? "" : " into " + folder) +
                    ": " + writeReasonFor(error) + ".");
}

}  // namespace

std::string bareName(const std::string& path)
{
    // Both delimiters count, so "C:\x/y.bmp" gives "y.bmp".
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

Bytes readWholeFile(const std::string& path)
{
    const std::string name = bareName(path);
    std::error_code ec;
    // A folder is refused before fopen, which can open folders on some systems.
    if (std::filesystem::is_directory(path, ec)) throwUnreadable(name, reasonFor(EISDIR));
    errno = 0;
    File f(std::fopen(path.c_str(), "rb"));
    // errno may be unset after a failed fopen, in which case "does not exist" is assumed.
    if (!f) throwUnreadable(name, reasonFor(errno ? errno : ENOENT));
    Bytes bytes;
    std::uint8_t block[1 << 16];
    // Reads 64 KiB blocks until a short read; ferror then tells the end of the file apart from a
    // disk error.
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, f.get());
        bytes.insert(bytes.end(), block, block + n);
        if (n < sizeof block) break;
    }
    if (std::ferror(f.get())) throwUnreadable(name, "the disk reported an error while reading it");
    return bytes;
}

void writeFileAtomically(const std::string& path, ByteView bytes)
{
    // Renaming would replace a write-protected file as well; the protection is the user's
    // word that it must stay.
    std::error_code ec;
    const auto existing = std::filesystem::status(path, ec);
    const bool replaces = !ec && std::filesystem::is_regular_file(existing);
#if defined(__unix__) || defined(__APPLE__)
    // Refuses only when the existing file denies writing with EACCES; other access failures let
    // the write go on.
    if (replaces && ::access(path.c_str(), W_OK) != 0 && errno == EACCES) {
        const std::string folder = folderOf(path);
        throw UserError(bareName(path) + " could not be written" + (folder.empty() ? "" : " into " + folder) +
                        ": the existing file is write-protected.");
    }
#endif
    static std::atomic<unsigned> counter{0};
#if defined(__unix__) || defined(__APPLE__)
    const std::string process = std::to_string(::getpid());
#else
    const std::string process = "0";
#endif
    // Hidden, in the target's own folder (so the rename stays on one disk), unique per write.
    std::string temp;
    File f;
    int error = 0;
    for (int attempt = 0; attempt < 100 && !f; ++attempt) {
        // The process id and the counter make the name unique across processes and threads, e.g.
        // "dir/.x.bmp.part-412-0".
        temp = folderOf(path) + "." + bareName(path) + ".part-" + process + "-" + std::to_string(counter++);
        errno = 0;
        // The "x" flag makes fopen fail if the name already exists. Only then (EEXIST) is another
        // name tried, up to 100 times.
        f.reset(std::fopen(temp.c_str(), "wbx"));
        error = errno;
        if (!f && error != EEXIST) break;
    }
    if (!f) throwUnwritable(path, error ? error : EACCES);

    // Closes and deletes the temporary file before throwing, so no partial file stays behind.
    auto abandon = [&](int why) {
        f.reset();
        std::remove(temp.c_str());
        throwUnwritable(path, why);
    };
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        abandon(errno ? errno : EIO);
    if (std::fflush(f.get()) != 0) abandon(errno ? errno : EIO);
#if defined(__unix__) || defined(__APPLE__)
    // fsync pushes the data to disk before the rename. EINVAL, for files that cannot be synced, is
    // not treated as a failure.
    if (::fsync(::fileno(f.get())) != 0 && errno != EINVAL) abandon(errno);
#endif
    // release() hands the stream to fclose so its result can be checked and the closer does not
    // close it a second time.
    if (std::fclose(f.release()) != 0) {
        const int why = errno ? errno : EIO;
        std::remove(temp.c_str());
        throwUnwritable(path, why);
    }
    if (replaces)  // the new file keeps the old one's permissions
        std::filesystem::permissions(temp, existing.permissions(), std::filesystem::perm_options::replace, ec);
    ec.clear();
    // rename replaces the target in one step, so a reader sees either the old file or the new one.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        throwUnwritable(path, ec.value());
    }
}

}  // namespace veltran
