#pragma once

// In-memory files, a texture driver and a runner for outside tools, shared by the XML and attribute tests.

#include "StubVideoDriver.h"
#include "TempDirectory.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kel::test
{

/// A read file over a copy of some bytes; `reportedSize` lets a test claim another size than it holds.
class ByteReadFile final : public io::IReadFile
{
public:
    explicit ByteReadFile(std::string bytes) : bytes_(std::move(bytes)), size_(s32(bytes_.size())) {}
    ByteReadFile(std::string bytes, s32 reportedSize) : bytes_(std::move(bytes)), size_(reportedSize) {}

    s32 read(void* buffer, u32 count) override
    {
        const size_t n = std::min<size_t>(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return s32(n);
    }
    bool seek(s32 position, bool relative) override
    {
        const s64 target = relative ? s64(position_) + position : position;
        if (target < 0 || target > s64(bytes_.size()))
            return false;
        position_ = size_t(target);
        return true;
    }
    s32 getSize() const override { return size_; }
    s32 getPos() const override { return s32(position_); }
    const io::path& getFileName() const override { return name_; }

private:
    std::string bytes_;
    s32 size_;
    size_t position_ = 0;
    io::path name_ = "memory";
};

/// A write file that collects what is written; after `failAfter` bytes every write falls short.
class ByteWriteFile final : public io::IWriteFile
{
public:
    explicit ByteWriteFile(size_t failAfter = size_t(-1)) : failAfter_(failAfter) {}

    s32 write(const void* buffer, u32 count) override
    {
        const size_t n = std::min<size_t>(count, failAfter_ - std::min(failAfter_, bytes.size()));
        bytes.append(static_cast<const char*>(buffer), n);
        return s32(n);
    }
    bool seek(s32, bool) override { return false; }
    s32 getPos() const override { return s32(bytes.size()); }
    const io::path& getFileName() const override { return name_; }

    std::string bytes;

private:
    size_t failAfter_;
    io::path name_ = "memory";
};

/// A driver whose texture cache holds the names given to it; it records the names it is asked for.
class TextureDriver final : public video::StubVideoDriver
{
public:
    explicit TextureDriver(std::vector<std::string> names = {})
    {
        for (const std::string& name : names)
            textures_.push_back(makeRef<video::StubTexture>(io::path(name.c_str())));
    }
    video::ITexture* getTexture(const io::path& fileName) override
    {
        requests.push_back(fileName.chars());
        for (const auto& texture : textures_)
            if (texture->getName() == fileName)
                return texture.get();
        return nullptr;
    }
    video::ITexture* texture(size_t i) const { return textures_[i].get(); }

    std::vector<std::string> requests;

private:
    std::vector<RefPtr<video::StubTexture>> textures_;
};

inline RefPtr<io::IReadFile> readFile(std::string bytes) { return makeRef<ByteReadFile>(std::move(bytes)); }

/// The bytes of wide text as the writer stores it: 32-bit units in host order.
inline std::string hostUnits(std::wstring_view text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

/// The wide text in host-order bytes.
inline std::wstring fromHostUnits(const std::string& bytes)
{
    std::wstring text(bytes.size() / sizeof(wchar_t), 0);
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}

} // namespace kel::test
