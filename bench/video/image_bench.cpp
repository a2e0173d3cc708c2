// Decoding every JPEG and TGA picture of a real texture pack, against stb_image in the same run; and a
// same-format image copy against memcpy.
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "video/image/CImage.h"
#include "video/image/formats/ImageFormats.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb/stb_image.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::video;

namespace
{

// The pictures are unpacked on first need and then kept in memory, so disk reads stay out of the
// timings. Each decoding benchmark passes its extension and loader factory to decodeAgainstStb,
// which gets the pictures from picturesOf, decodes the set once untimed and then once per
// iteration. The iteration time is this library's share alone; the other side's time is summed
// next to it and shows up as a ratio, below 1 when this library is faster. CopySameFormat needs no
// pack and splits its time in the same way over two generated images.
const char* const TexturePack = "/usr/share/games/openarena/baseoa/pak4-textures.pk3";

struct SPicture
{
    std::string name;
    std::vector<u8> bytes;
};

/// The pack's pictures of one extension, unpacked once into a temporary directory and read into memory.
const std::vector<SPicture>& picturesOf(const std::string& extension)
{
    static std::vector<SPicture> jpeg, tga;
    static bool loaded = false;
    // The flag is set before unpacking, so a failed unzip is not tried again and both lists stay
    // empty. While the pack is absent, each call looks for it anew.
    if (!loaded && std::filesystem::exists(TexturePack))
    {
        loaded = true;
        std::string folder = (std::filesystem::temp_directory_path() / "kel-bench-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in the string itself, so the command built
        // after it holds the real path. Files are read only if unzip exits with 0.
        if (mkdtemp(folder.data()) &&
            std::system(("unzip -qq -o '" + std::string(TexturePack) + "' -d '" + folder + "'").c_str()) == 0)
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            {
                std::string suffix = entry.path().extension().string();
                // Lower-casing puts WALL.JPG and wall.jpg in the same list. The u8 cast matters
                // because tolower is undefined for negative char values.
                for (char& c : suffix)
                    c = char(std::tolower(u8(c)));
                std::vector<SPicture>* list = suffix == ".jpg" ? &jpeg : suffix == ".tga" ? &tga : nullptr;
                if (!list || !entry.is_regular_file())
                    continue;
                std::ifstream in(entry.path(), std::ios::binary);
                list->push_back(
                    {entry.path().filename().string(), std::vector<u8>(std::istreambuf_iterator<char>(in), {})});
            }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return extension == "jpg" ? jpeg : tga;
}

void decodeAgainstStb(benchmark::State& state, const char* extension, IImageLoader* (*createReader)())
{
    const std::vector<SPicture>& pictures = picturesOf(extension);
    if (pictures.empty())
    {
        state.SkipWithError("pak4-textures.pk3 is not installed (package openarena-data) or unzip is missing");
        return;
    }
    auto reader = adopt(createReader());
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    u64 pixels = 0, refused = 0;
    // Picture by picture, ours and then stb_image's, so that both meet the allocator in the same state.
    auto decodeBoth = [&](bool timed)
    {
        // Reset for each pass, so the counters describe one pass and not the sum over warm-up and
        // iterations.
        pixels = refused = 0;
        double time = 0;
        for (const SPicture& p : pictures)
        {
            const Clock::time_point start = Clock::now();
            {
                // This block closes before the middle time is taken, so releasing the image and
                // the file counts as our time, just as stbi_image_free counts as the other side's.
                auto file = adopt(io::createMemoryReadFile(p.bytes.data(), s32(p.bytes.size()), p.name.c_str(), false));
                auto image = adopt(reader->loadImage(file.get()));
                if (image)
                    pixels += image->getImageDataSizeInPixels();
                else
                    ++refused;
            }
            const Clock::time_point middle = Clock::now();
            int width, height, channels;
            // The final 0 keeps the file's own channel count, so no conversion is added to the
            // time.
            stbi_uc* decoded =
                stbi_load_from_memory(p.bytes.data(), int(p.bytes.size()), &width, &height, &channels, 0);
            benchmark::DoNotOptimize(decoded);
            stbi_image_free(decoded);
            const Clock::time_point end = Clock::now();
            if (timed)
            {
                time += std::chrono::duration<double>(middle - start).count();
                ours += std::chrono::duration<double>(middle - start).count();
                theirs += std::chrono::duration<double>(end - middle).count();
            }
        }
        return time;
    };
    decodeBoth(false);
    // With 0.2 s for ours and 0.1 s for stb_image in each pass, the reported time is 200 ms and
    // time_vs_stb is 2.
    for (auto _ : state)
        state.SetIterationTime(decodeBoth(true));
    state.counters["pictures"] = double(pictures.size());
    state.counters["refused"] = double(refused);
    state.counters["Mpixels"] = double(pixels) / 1e6;
    state.counters["time_vs_stb"] = theirs > 0 ? ours / theirs : 0;
}

void DecodeTexturePackJpeg(benchmark::State& state) { decodeAgainstStb(state, "jpg", createImageLoaderJPG); }
void DecodeTexturePackTga(benchmark::State& state) { decodeAgainstStb(state, "tga", createImageLoaderTGA); }
BENCHMARK(DecodeTexturePackJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DecodeTexturePackTga)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

/// A whole-image copy between two images of one format, against memcpy of the same bytes between them.
void CopySameFormat(benchmark::State& state)
{
    const core::dimension2d<u32> size(1024, 1024);
    auto source = makeRef<CImage>(A8R8G8B8, size), target = makeRef<CImage>(A8R8G8B8, size);
    source->fill(SColor(0xFF336699));
    const size_t bytes = source->getImageDataSizeInBytes();
    // Writing the target once beforehand brings its pages into memory, so the first timed copy
    // does not pay for that.
    target->fill(SColor(0));
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        source->copyTo(target.get());
        // Makes the compiler treat memory as read here, so the copy's writes are finished before
        // the clock is read.
        benchmark::ClobberMemory();
        const Clock::time_point middle = Clock::now();
        std::memcpy(target->lock(), source->lock(), bytes);
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        const double time = std::chrono::duration<double>(middle - start).count();
        ours += time;
        theirs += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(time);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(bytes));
    state.counters["time_vs_memcpy"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(CopySameFormat)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
