// What every fuzz target asks of the code under test: bytes from outside end in a result or in
// a UserError, never in a crash, another exception or a picture without pixels. A broken rule
// stops the fuzzer through abort() so it keeps the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/image.h"

namespace veltran::fuzz {

[[noreturn]] inline void finding(const std::string& what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort();
}

// Runs one decoding: a picture must have pixels and colour channels; a refusal must name the
// file ("<name> cannot be read: ...").
template <class Decode>
void pictureOrRefusal(const std::string& name, Decode&& decode)
{
    try {
        const Image picture = decode();
        if (picture.empty() || picture.isGrey()) finding("a decoder returned an empty or grey picture");
    } catch (const UserError& e) {
        if (std::string(e.what()).rfind(name + " cannot be read: ", 0) != 0)
            finding(std::string("a refusal that does not name the file: ") + e.what());
    }
}

// A command line from fuzz input: the arguments (without the program name) separated by zero
// bytes.
inline std::vector<std::string> argumentsOf(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(char(data[i]));
    }
    return args;
}

}  // namespace veltran::fuzz
