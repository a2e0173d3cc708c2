#include "kel/core/Logging.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IWriteFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace kel::io
{

namespace
{

/// A disk file opened for writing. In append mode every write lands at the end, whatever the position.
class CWriteFile : public IWriteFile
{
public:
    CWriteFile(const path& fileName, bool append) : fileName_(fileName)
    {
        if (fileName_.empty())
            return;
        file_ = std::fopen(fileName_.chars(), append ? "ab" : "wb");
        if (!file_)
            return;
        // The engine's writers gather their bytes in front of the file, so a second buffer here would only
        // hide a full disk until the file is closed, when no caller can learn of it any more.
        std::setvbuf(file_, nullptr, _IONBF, 0);
        std::fseek(file_, 0, SEEK_SET);
    }
    ~CWriteFile() override
    {
        if (file_ && std::fclose(file_) != 0)
            Logging::log("Could not finish writing file", fileName_, LOG_ERROR);
    }

    s32 write(const void* buffer, u32 count) override
    {
        if (!file_)
            return 0;
        return s32(std::fwrite(buffer, 1, std::min<u32>(count, INT_MAX), file_));
    }
    bool seek(s32 position, bool relative) override
    {
        return file_ && std::fseek(file_, position, relative ? SEEK_CUR : SEEK_SET) == 0;
    }
    s32 getPos() const override
    {
        const long position = file_ ? std::ftell(file_) : 0;
        return position < 0 ? 0 : position > INT_MAX ? INT_MAX : s32(position);
    }
    const path& getFileName() const override { return fileName_; }

    bool isOpen() const { return file_ != nullptr; }

private:
    path fileName_;
    std::FILE* file_ = nullptr;
};

} // namespace

IWriteFile* createWriteFile(const path& fileName, bool append)
{
    auto file = makeRef<CWriteFile>(fileName, append);
    return file->isOpen() ? file.release() : nullptr;
}

} // namespace kel::io
