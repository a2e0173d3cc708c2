#pragma once

#include "kel/core/string.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace kel::test
{

/// A fresh directory under the system's temporary directory, removed with all it holds at the end of the scope.
class TempDirectory
{
public:
    TempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }

    /// The directory, without a final '/'.
    const std::filesystem::path& path() const { return path_; }
    /// `relative` below the directory, as the engine's path text.
    io::path operator/(std::string_view relative) const { return io::path((path_ / relative).string().c_str()); }

    /// Writes `bytes` to `relative`, creating the directories on the way; returns the full name.
    io::path write(std::string_view relative, std::string_view bytes) const
    {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return io::path(file.string().c_str());
    }
    io::path write(std::string_view relative, const std::vector<u8>& bytes) const
    {
        return write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    /// Creates the directory `relative` and those on the way; returns the full name.
    io::path makeDirectory(std::string_view relative) const
    {
        std::filesystem::create_directories(path_ / relative);
        return io::path((path_ / relative).string().c_str());
    }

private:
    std::filesystem::path path_;
};

/// Runs a shell command; true when it exits with 0.
inline bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

/// True when the shell finds `tool`.
inline bool haveTool(const std::string& tool) { return run("command -v " + tool + " >/dev/null 2>&1"); }

/// Runs a shell command on `input` and returns its standard output; false when it fails or is missing.
inline bool runTool(const std::string& command, const std::string& input, std::string& output)
{
    // Tests run in parallel: each input gets a file of its own.
    std::string inputName = testing::TempDir() + "kel_tool_XXXXXX";
    const int descriptor = mkstemp(inputName.data());
    if (descriptor < 0)
        return false;
    close(descriptor);
    {
        std::ofstream in(inputName, std::ios::binary);
        in << input;
    }
    FILE* pipe = popen(("(" + command + ") < '" + inputName + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    output.clear();
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    const int status = pclose(pipe);
    std::remove(inputName.c_str());
    return status == 0;
}

} // namespace kel::test
