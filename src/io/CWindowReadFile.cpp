#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"

#include <algorithm>

namespace kel::io
{

namespace
{

/// A range of another read file, shown as a file of its own. Each read positions the parent first, so windows
/// over one parent and other users of it do not disturb each other.
class CWindowReadFile : public IReadFile
{
public:
    CWindowReadFile(const path& fileName, IReadFile* parent, s32 start, s32 size) : fileName_(fileName)
    {
        if (!parent)
            return;
        // Only what the parent holds: the size then tells a reader how much it can get.
        const s64 end = std::min<s64>(s64(start) + std::max(size, 0), parent->getSize());
        start_ = std::clamp<s64>(start, 0, std::max(end, s64(0)));
        end_ = std::max<s64>(end, start_);
        parent_ = parent;
    }

    s32 read(void* buffer, u32 count) override
    {
        if (!parent_)
            return 0;
        const s64 at = start_ + position_;
        const s64 amount = std::min<s64>(end_, at + count) - at;
        if (amount <= 0 || !parent_->seek(s32(at)))
            return 0;
        const s32 got = parent_->read(buffer, u32(amount));
        if (got > 0)
            position_ += got;
        return std::max(got, 0);
    }
    bool seek(s32 position, bool relative) override
    {
        const s64 target = relative ? s64(position_) + position : position;
        position_ = s32(std::clamp<s64>(target, 0, end_ - start_));
        return true;
    }
    s32 getSize() const override { return s32(end_ - start_); }
    s32 getPos() const override { return position_; }
    const path& getFileName() const override { return fileName_; }

private:
    path fileName_;
    s64 start_ = 0;
    s64 end_ = 0;
    s32 position_ = 0;
    RefPtr<IReadFile> parent_;
};

} // namespace

IReadFile* createWindowReadFile(const path& fileName, IReadFile* parent, s32 start, s32 size)
{
    return new CWindowReadFile(fileName, parent, start, size);
}

} // namespace kel::io
