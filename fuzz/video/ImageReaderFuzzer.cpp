// One image reader on arbitrary bytes: it must give null or an image whose every pixel can be read, converted
// and drawn. The reader is chosen at build time (KEL_FUZZ_READER, KEL_FUZZ_NAME).
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "video/image/Blitter.h"
#include "video/image/CImage.h"
#include "video/image/formats/ImageFormats.h"

#include <algorithm>
#include <cstdint>

using namespace kel;
using namespace kel::video;

// Runs the reader's type check and then its full load on the same bytes, reads each pixel of the
// resulting image, and draws that image into a small target in four colour formats through plain,
// blended, scaled and stretched copies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IImageLoader* const reader = KEL_FUZZ_READER();
    auto file = adopt(io::createMemoryReadFile(data, s32(size), KEL_FUZZ_NAME, false));
    reader->isLoadableFile(file.get());
    // The check may have moved the file position, so loading starts again from the first byte; its
    // answer is ignored, so rejected data reaches the loader too.
    file->seek(0);
    auto image = adopt(reader->loadImage(file.get()));
    if (!image)
        return 0;

    const core::dimension2d<u32> dimension = image->getDimension();
    u32 sum = 0;
    for (u32 y = 0; y < dimension.Height; ++y)
        for (u32 x = 0; x < dimension.Width; ++x)
            sum += image->getPixel(x, y).color;

    // Sides stay within 1 to 38 and 1 to 24: a 100 by 10 image gets a 38 by 11 target.
    const core::dimension2d<u32> small(std::min(dimension.Width, 37u) + 1, std::min(dimension.Height, 23u) + 1);
    const core::rect<s32> whole(0, 0, s32(dimension.Width), s32(dimension.Height));
    for (EColorFormat format : {A1R5G5B5, R5G6B5, R8G8B8, A8R8G8B8})
    {
        auto target = makeRef<CImage>(format, small);
        target->fill(SColor(0x80402010));
        image->copyTo(target.get(), core::vector2d<s32>(-3, 2));
        image->copyToWithAlpha(target.get(), core::vector2d<s32>(1, -1), whole, SColor(0xFFFFFFFF));
        image->copyToWithAlpha(target.get(), core::vector2d<s32>(0, 0), whole, SColor(0x80FF8040));
        image->copyToScaling(target.get());
        image->copyToScalingBoxFilter(target.get(), 3, true);
        // The destination starts at -2 and ends five pixels past the target's width, so it
        // overhangs both sides.
        stretchBlit(EBO_ALPHA_BLEND, target.get(), core::rect<s32>(-2, -2, s32(small.Width) + 5, 9), whole, image.get(),
                    0);
        sum += target->getPixel(small.Width - 1, small.Height - 1).color;
    }
    return sum == 0x12345678 ? 0 : 0;
}
