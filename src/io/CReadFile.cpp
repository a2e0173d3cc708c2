#include "io/DiskReadFile.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kel::io
{

namespace
{

/// A regular disk file opened for reading, whose size is taken once at opening.
class CReadFile : public IReadFile
{
public:
    explicit CReadFile(const path& fileName) : CReadFile(fileName, fileName) {}
    CReadFile(const path& openedName, const path& fileName) : fileName_(fileName)
    {
        if (openedName.empty())
            return;
        // Directories, devices and pipes open too (a pipe would even wait for a writer): only a regular file is
        // taken. Sizes and positions are 32-bit, so 2 GiB and more is refused.
        const int descriptor = open(openedName.chars(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        if (descriptor < 0)
            return;
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= INT_MAX)
            file_ = fdopen(descriptor, "rb");
        if (!file_)
        {
            ::close(descriptor);
            return;
        }
        size_ = s32(status.st_size);
    }
    ~CReadFile() override { close(); }

    s32 read(void* buffer, u32 count) override
    {
        if (!isOpen())
            return 0;
        return s32(std::fread(buffer, 1, count, file_));
    }
    bool seek(s32 position, bool relative) override
    {
        return isOpen() && std::fseek(file_, position, relative ? SEEK_CUR : SEEK_SET) == 0;
    }
    s32 getSize() const override { return size_; }
    s32 getPos() const override
    {
        const long position = file_ ? std::ftell(file_) : 0;
        return position < 0 ? 0 : position > INT_MAX ? INT_MAX : s32(position);
    }
    const path& getFileName() const override { return fileName_; }
    void setFileName(path fileName) { fileName_ = std::move(fileName); }

    virtual bool isOpen() const { return file_ != nullptr; }

private:
    void close()
    {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }

    std::FILE* file_ = nullptr;
    s32 size_ = 0;
    path fileName_;
};

} // namespace

IReadFile* createReadFile(const path& fileName)
{
    auto file = makeRef<CReadFile>(fileName);
    return file->isOpen() ? file.release() : nullptr;
}

IReadFile* createReadFile(const path& openedName, const std::function<path()>& nameOnceOpen)
{
    auto file = makeRef<CReadFile>(openedName, path());
    if (!file->isOpen())
        return nullptr;
    file->setFileName(nameOnceOpen());
    return file.release();
}

} // namespace kel::io
