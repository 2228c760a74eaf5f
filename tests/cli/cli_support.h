// Running the built veltran-stack in a fresh folder of its own and reading what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace veltran::testing {

// code stays -1 when the program did not exit normally.
struct CliResult {
    int code = -1;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // ctest may name the folder of the built programs; otherwise the tests lie beside them.
        const char* bin = std::getenv("VELTRAN_BIN_DIR");
        // Without the variable, the program is looked for beside the running test binary, found
        // through /proc/self/exe on Linux.
        program_ = (bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path()) / "veltran-stack";
        ASSERT_TRUE(fs::exists(program_)) << program_;
        // The process id and the test name keep the folders of parallel runs apart. Removing the
        // folder first clears one that was left behind.
        dir_ = fs::temp_directory_path() / ("veltran_cli_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    CliResult run(const std::string& args)
    {
        const auto out = dir_ / ".stdout", err = dir_ / ".stderr";
        // The command runs through the shell. The program and the capture files are single-quoted,
        // but args is passed as it stands, so callers quote their own paths.
        const std::string cmd = "'" + program_.string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        CliResult r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    // veltran-batch, beside veltran-stack.
    CliResult batch(const std::string& args)
    {
        // program_ is swapped for this one run only and restored afterwards.
        const std::filesystem::path stack = program_;
        program_ = program_.parent_path() / "veltran-batch";
        const CliResult r = run(args);
        program_ = stack;
        return r;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path program_, dir_;
};

}  // namespace veltran::testing
