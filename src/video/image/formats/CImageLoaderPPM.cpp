#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

#include <vector>

namespace kel::video
{
namespace
{

/// The header and plain rasters of the anymap forms: tokens separated by whitespace (bytes 9 to 13 and 32),
/// with comments from '#' to the end of the line.
class PnmScanner
{
public:
    explicit PnmScanner(std::span<const u8> bytes) : bytes_(bytes) {}

    static bool isSpace(u8 c) { return (c >= 9 && c <= 13) || c == ' '; }
    size_t remaining() const { return bytes_.size() - position_; }
    size_t position() const { return position_; }

    /// Skips whitespace and comments.
    void skipSpace()
    {
        while (position_ < bytes_.size())
        {
            const u8 c = bytes_[position_];
            if (c == '#')
                skipComment();
            else if (isSpace(c))
                ++position_;
            else
                break;
        }
    }

    /// The next token, whose number is its leading decimal digits (0 without any), held at 4294967295 once it
    /// overflows. The one whitespace byte that ends it is consumed; a comment inside it is skipped with its line
    /// end.
    struct SToken
    {
        u32 value = 0;
        bool startsWithDigit = false;
        bool inDigits = true;
        u8 end = 0; // the byte that ended the token, 0 at the end of the data
    };
    SToken token()
    {
        SToken t;
        skipSpace();
        bool first = true;
        while (position_ < bytes_.size())
        {
            const u8 c = bytes_[position_++];
            if (isSpace(c))
            {
                t.end = c;
                break;
            }
            if (c == '#')
            {
                // The token goes on after the comment's line end.
                skipComment();
                if (position_ < bytes_.size())
                    ++position_;
                continue;
            }
            const bool digit = c >= '0' && c <= '9';
            if (first)
                t.startsWithDigit = digit;
            first = false;
            if (!digit)
                t.inDigits = false;
            if (t.inDigits && t.startsWithDigit)
                t.value = u32(std::min<u64>(u64(t.value) * 10 + u32(c - '0'), 0xFFFFFFFFu));
        }
        return t;
    }

    /// The next byte that is neither whitespace nor inside a comment; 0 at the end.
    u8 nextMark()
    {
        skipSpace();
        return position_ < bytes_.size() ? bytes_[position_++] : 0;
    }

    /// Drops the line feed of a CR LF that ended the header, when `needed` raster bytes remain after it.
    void skipLineFeedAfter(u8 end, size_t needed)
    {
        if (end == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n' && remaining() > needed)
            ++position_;
    }

    std::span<const u8> rest() const { return bytes_.subspan(position_); }

private:
    void skipComment()
    {
        while (position_ < bytes_.size() && bytes_[position_] != '\n' && bytes_[position_] != '\r')
            ++position_;
    }

    std::span<const u8> bytes_;
    size_t position_ = 0;
};

/// A bitmap from packed rows of (width + 7) / 8 bytes whose set bits are black.
RefPtr<IImage> makeBitmap(std::vector<u8>& bits, u32 width, u32 height, const io::path& name)
{
    RefPtr<CImage> image = allocateImage(A1R5G5B5, width, height, name);
    if (!image)
        return nullptr;
    for (u8& byte : bits)
        byte = u8(~byte);
    CColorConverter::convert1BitTo16Bit(bits.data(), image->lock(), s32(width), s32(height));
    image->unlock();
    return image;
}

class CImageLoaderPPM : public CImageLoaderBase
{
public:
    CImageLoaderPPM() : CImageLoaderBase("ppm", "pgm", "pbm") {}

    bool isLoadableFile(io::IReadFile* file) const override
    {
        u8 magic[2];
        return file && file->read(magic, 2) == 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6';
    }

protected:
    RefPtr<IImage> decode(core::ByteReader in, const io::path& name) const override
    {
        if (in.size() <= 11)
            return nullptr;
        const std::span<const u8> bytes = in.bytes();
        if (bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6')
            return nullptr;
        const u8 form = bytes[1];
        PnmScanner scan(bytes.subspan(2));
        const PnmScanner::SToken widthToken = scan.token();
        PnmScanner::SToken last = scan.token();
        const u32 width = widthToken.value, height = last.value;
        const u64 pixels = u64(width) * height;
        if (width > CImage::MaxPixels || height > CImage::MaxPixels || pixels > CImage::MaxPixels)
            return refuse("Image is too large", name);
        const size_t rowBytes = (size_t(width) + 7) / 8;

        if (form == '1')
        {
            // Every '1' or '0' is a pixel; blanks between them are optional.
            scan.skipSpace();
            if (scan.remaining() < pixels)
                return nullptr;
            std::vector<u8> bits(rowBytes * height, 0);
            for (u32 y = 0; y < height; ++y)
                for (u32 x = 0; x < width; ++x)
                    if (scan.nextMark() == '1')
                        bits[y * rowBytes + x / 8] |= u8(0x80 >> (x % 8));
            return makeBitmap(bits, width, height, name);
        }
        if (form == '4')
        {
            const size_t needed = rowBytes * height;
            scan.skipLineFeedAfter(last.end, needed);
            if (scan.remaining() < needed)
                return nullptr;
            std::vector<u8> bits(scan.rest().begin(), scan.rest().begin() + ptrdiff_t(needed));
            return makeBitmap(bits, width, height, name);
        }

        last = scan.token();
        if (last.startsWithDigit && last.value > 255)
            return nullptr;
        const bool plain = form == '2' || form == '3';
        const u32 samples = form == '3' || form == '6' ? 3 : 1;
        const u64 count = pixels * samples;
        if (plain)
        {
            // Every sample but the last is followed by at least one blank.
            scan.skipSpace();
            if (count > 0 && scan.remaining() < 2 * count - 1)
                return nullptr;
        }
        else
        {
            scan.skipLineFeedAfter(last.end, size_t(count));
            if (scan.remaining() < count)
                return nullptr;
        }
        RefPtr<CImage> image = allocateImage(A8R8G8B8, width, height, name);
        if (!image)
            return nullptr;
        const u8* raw = scan.rest().data();
        u8* out = static_cast<u8*>(image->lock());
        for (u64 i = 0; i < pixels; ++i)
        {
            u32 channel[3];
            for (u32 s = 0; s < samples; ++s)
                channel[s] = plain ? scan.token().value & 0xFF : *raw++;
            const u32 color = samples == 3 ? channel[0] << 16 | channel[1] << 8 | channel[2] : channel[0] * 0x010101u;
            pixel::storeNative32(out + i * 4, 0xFF000000u | color);
        }
        image->unlock();
        return image;
    }
};

} // namespace

IImageLoader* createImageLoaderPPM() { return new CImageLoaderPPM(); }

} // namespace kel::video
