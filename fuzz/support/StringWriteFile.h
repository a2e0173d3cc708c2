#pragma once

#include "kel/io/IWriteFile.h"

#include <string>

namespace kel::fuzz
{

/// A write file that keeps what is written in a string and never fails.
class StringWriteFile final : public io::IWriteFile
{
public:
    explicit StringWriteFile(const io::path& name) : name_(name) {}

    s32 write(const void* buffer, u32 count) override
    {
        bytes.append(static_cast<const char*>(buffer), count);
        return s32(count);
    }
    bool seek(s32, bool) override { return false; }
    s32 getPos() const override { return s32(bytes.size()); }
    const io::path& getFileName() const override { return name_; }

    std::string bytes;

private:
    io::path name_;
};

} // namespace kel::fuzz
