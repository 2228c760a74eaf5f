// The rename of marked files, planned and checked as a whole before the first file moves.
#include "app/io/rename_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/errors.h"

namespace fs = std::filesystem;

namespace veltran {

bool safenamepart(const std::string& text)
{
    return text.find_first_of("/\\") == std::string::npos && text.find("..") == std::string::npos;
}

std::string RenameOutcome::message() const
{
    if (failed.empty()) return {};
    std::string names;
    for (const auto& f : failed) names += (names.empty() ? "" : "; ") + f;
    return "These files could not be renamed and keep their names: " + names + ".";
}

namespace {

struct Planned {
    int index;
    std::string from, to;
};

// Renames without ever replacing an existing target: the system's plain rename would.
bool renameNoReplace(const std::string& from, const std::string& to, std::string& why)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        why = errno == EEXIST ? "a file of the new name exists" : std::strerror(errno);
        return false;
    }
#endif
    // A file system without the no-replace rename: a hard link claims the new name only when it
    // is free, then the old name goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        const int e = errno;
        ::unlink(to.c_str());
        why = std::strerror(e);
        return false;
    }
    why = errno == EEXIST ? "a file of the new name exists" : std::strerror(errno);
    return false;
}

}  // namespace

RenameOutcome renamemarked(const std::string& folder, const std::vector<std::string>& list, const std::string& oldText,
                           const std::string& newText)
{
    if (!safenamepart(newText))
        throw UserError("\"" + newText + "\" cannot be part of a file name: it must not hold a folder delimiter or \"..\". "
                        "Nothing was renamed.");
    std::vector<Planned> plan;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        if (entry.find('X') != 1) continue;  // its first X is the mark
        if (oldText.empty() || entry.find(oldText) == std::string::npos) continue;
        const std::string name = entry.size() > 4 ? entry.substr(4, 250) : std::string();
        std::error_code ec;
        if (name.empty() || !fs::exists(folder + name, ec)) continue;
        std::string renamed = name;
        if (const auto at = name.find(oldText); at != std::string::npos)
            renamed.replace(at, oldText.size(), newText);
        else
            renamed = newText + name;  // the text occurs only in the mark
        if (renamed == name) continue;
        plan.push_back({int(i), name, renamed});
    }

    // Every new name must be free and different from the others before anything moves.
    std::string problems;
    auto problem = [&problems](const std::string& text) { problems += (problems.empty() ? "" : "; ") + text; };
    std::map<std::string, std::string> taken;  // new name → the file that would get it
    for (const auto& p : plan) {
        std::error_code ec;
        if (p.to == "." || p.to == ".." || p.to.empty())
            problem(p.from + " would get no valid name");
        else if (fs::exists(fs::symlink_status(folder + p.to, ec)))
            problem(p.from + " → " + p.to + " (a file of that name exists)");
        else if (const auto [it, fresh] = taken.emplace(p.to, p.from); !fresh)
            problem(it->second + " and " + p.from + " would both become " + p.to);
    }
    if (!problems.empty()) throw UserError("Nothing was renamed: " + problems + ".");

    RenameOutcome out;
    for (const auto& p : plan) {
        std::string why;
        if (renameNoReplace(folder + p.from, folder + p.to, why))
            out.renamed.push_back({p.index, "[X] " + p.to});
        else
            out.failed.push_back(p.from + " (" + why + ")");
    }
    return out;
}

}  // namespace veltran
