// The one exception type for faults a user can act on: its message is a complete sentence,
// shown once at the window's edge (or printed by the command-line tools).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace veltran {

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& sentence) : std::runtime_error(sentence) {}
};

// A file that cannot be read: "<name> cannot be read: <reason>." The reason stays at hand so
// that an operation passing over the file can still say why (truncated, not a picture, a
// variant of the format the program does not know, too large).
class UnreadableFile : public UserError {
public:
    UnreadableFile(const std::string& name, const std::string& reason)
        : UserError(name + " cannot be read: " + reason + "."), reason_(reason)
    {
    }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Why a file could not be read, as a clause: the reason an UnreadableFile carries, otherwise
// the error's sentence without its full stop.
inline std::string readFailure(const UserError& e)
{
    if (const auto* u = dynamic_cast<const UnreadableFile*>(&e)) return u->reason();
    std::string s = e.what();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// A file an operation passed over, and why.
struct SkippedFile {
    std::string name;
    std::string reason;
    friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};

// "a.jpg (why) could not be read and was left out" + `tail` + ".", naming every file in order
// ("a (why), b (why) and c (why) … were left out"); empty when there is none.
inline std::string leftoutsentence(const std::vector<SkippedFile>& files, const std::string& tail = "")
{
    std::string text;
    for (std::size_t i = 0; i < files.size(); ++i) {
        text += i == 0 ? "" : i + 1 == files.size() ? " and " : ", ";
        text += files[i].name + " (" + files[i].reason + ")";
    }
    if (text.empty()) return text;
    return text + " could not be read and " + (files.size() == 1 ? "was" : "were") + " left out" + tail + ".";
}

}  // namespace veltran
