// The one exception type for faults a user can act on: its message is a complete sentence,
// shown once at the window's edge (or printed by the command-line tools).
#pragma once

#include <stdexcept>
#include <string>

namespace veltran {

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& sentence) : std::runtime_error(sentence) {}
};

}  // namespace veltran
