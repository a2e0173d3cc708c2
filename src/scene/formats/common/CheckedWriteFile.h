#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IWriteFile.h"

namespace kel::scene
{

/// A write file that forwards to another and remembers whether any write fell short, for writers that hand
/// their file to something (the XML writer) that reports nothing itself.
class CheckedWriteFile : public io::IWriteFile
{
public:
    explicit CheckedWriteFile(io::IWriteFile* target) : target_(target) {}

    s32 write(const void* buffer, u32 count) override
    {
        const s32 written = target_ ? target_->write(buffer, count) : 0;
        if (written != s32(count))
            failed_ = true;
        return written;
    }
    bool seek(s32 position, bool relative = false) override { return target_ && target_->seek(position, relative); }
    s32 getPos() const override { return target_ ? target_->getPos() : 0; }
    const io::path& getFileName() const override { return target_ ? target_->getFileName() : noName_; }

    /// True while every write reached the target in full.
    bool ok() const { return target_ && !failed_; }

private:
    RefPtr<io::IWriteFile> target_;
    io::path noName_;
    bool failed_ = false;
};

} // namespace kel::scene
