// Mounting a large pk3 and reading every entry, against PhysicsFS in the same run; and the cost of one look-up
// as the archive grows.
#include "io/archive/CArchiveLoader.h"
#include "io/archive/archiveFormats.h"
#include "kel/core/RefPtr.h"
#include "kel/core/byteswap.h"

#include <benchmark/benchmark.h>
#include <physfs.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::io;

namespace
{

const char* const TexturePack = "/usr/share/games/openarena/baseoa/pak4-textures.pk3";

// The loader lives only for this call; the archive it creates is handed to the caller, who owns
// it.
RefPtr<IFileArchive> mountZip(IReadFile* file, bool ignoreCase)
{
    auto loader = makeRef<CArchiveLoader>(nullptr, zipArchiveFormat);
    return adopt(loader->createArchiveFromFile(file, ignoreCase, false));
}

/// Mounts, opens every file by name and reads it whole; returns the bytes read.
u64 readEveryEntry(const std::vector<std::string>& names, std::vector<u8>& buffer)
{
    // The archive is mounted anew on each call, so building its entry list counts towards the time
    // along with the reading.
    auto file = adopt(createReadFile(TexturePack));
    RefPtr<IFileArchive> archive = mountZip(file, false);
    u64 total = 0;
    for (const std::string& name : names)
    {
        auto entry = adopt(archive->openEntry(name.c_str()));
        // Shrinking a vector keeps its capacity, so once the largest entry has been read no later
        // resize allocates.
        buffer.resize(size_t(entry->getSize()));
        total += u64(entry->read(buffer.data(), u32(buffer.size())));
    }
    return total;
}

// The same work through PhysicsFS: mount, open each file by name, read it whole. PHYSFS_init must
// have been called before.
u64 readEveryEntryWithPhysicsFS(const std::vector<std::string>& names, std::vector<u8>& buffer)
{
    // A null mount point puts the archive at the root, so the names taken from its entry list work
    // here unchanged.
    PHYSFS_mount(TexturePack, nullptr, 0);
    u64 total = 0;
    for (const std::string& name : names)
    {
        PHYSFS_File* entry = PHYSFS_openRead(name.c_str());
        buffer.resize(size_t(PHYSFS_fileLength(entry)));
        total += u64(PHYSFS_readBytes(entry, buffer.data(), buffer.size()));
        // PhysicsFS refuses to unmount an archive that still has open files, so each one is closed
        // before the next.
        PHYSFS_close(entry);
    }
    // Mounting an archive that is already mounted does nothing, so without this the later passes
    // would not pay for mounting.
    PHYSFS_unmount(TexturePack);
    return total;
}

void MountAndReadTexturePack(benchmark::State& state)
{
    if (!std::filesystem::exists(TexturePack))
    {
        state.SkipWithError("pak4-textures.pk3 is not installed (package openarena-data)");
        // SkipWithError only marks the run; the return is what keeps the code below from opening a
        // missing file.
        return;
    }
    // The names are collected once, outside the timing, and copied out of the list because the
    // archive goes away at the end of the block. Directories are left out as they have no content
    // to read.
    std::vector<std::string> names;
    {
        auto file = adopt(createReadFile(TexturePack));
        RefPtr<IFileArchive> archive = mountZip(file, false);
        const IFileEntryList& list = *archive->getFileList();
        for (u32 i = 0; i < list.getFileCount(); ++i)
            if (!list.isDirectory(i))
                names.emplace_back(list.getFullFileName(i).chars());
    }
    PHYSFS_init(nullptr);
    std::vector<u8> buffer;
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    u64 bytes = 0;
    for (auto _ : state)
    {
        // Three clock readings split an iteration into our pass and the PhysicsFS pass. Only ours
        // is reported as the iteration's time; both are summed for the ratio.
        const Clock::time_point start = Clock::now();
        bytes = readEveryEntry(names, buffer);
        const Clock::time_point middle = Clock::now();
        const u64 peerBytes = readEveryEntryWithPhysicsFS(names, buffer);
        const Clock::time_point end = Clock::now();
        if (peerBytes != bytes)
            state.SkipWithError("the two readers read different amounts");
        const double time = std::chrono::duration<double>(middle - start).count();
        ours += time;
        theirs += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(time);
    }
    PHYSFS_deinit();
    state.counters["entries"] = double(names.size());
    state.counters["MB"] = double(bytes) / 1e6;
    // A ratio of sums over all iterations: 0.6 s against 1.2 s gives 0.5, and below 1 ours is the
    // faster. It is 0 when nothing was timed for PhysicsFS.
    state.counters["time_vs_PhysicsFS"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(MountAndReadTexturePack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// A zip of `count` empty stored entries, built in memory.
std::vector<u8> zipOfEmptyEntries(u32 count)
{
    std::vector<u8> zip;
    for (u32 i = 0; i < count; ++i)
    {
        // Entries are spread over up to 97 folders: entry 100 becomes
        // "textures/set3/entry100.tga".
        const std::string name = "textures/set" + std::to_string(i % 97) + "/entry" + std::to_string(i) + ".tga";
        // An entry is just this header and its name. The bytes not listed are zero, sizes
        // included, which is what makes the entry empty; only the name's length has to be filled
        // in.
        u8 header[30] = {0x50, 0x4B, 0x03, 0x04, 10};
        core::storeU16LE(header + 26, u16(name.size()));
        zip.insert(zip.end(), header, header + 30);
        zip.insert(zip.end(), name.begin(), name.end());
    }
    return zip;
}

void LookUpOneName(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    const std::vector<u8> zip = zipOfEmptyEntries(count);
    auto file = adopt(createMemoryReadFile(zip.data(), s32(zip.size()), "many.zip", false));
    // Case is ignored because the names asked for below begin with "TEXTURES" while the entries
    // are stored under "textures".
    RefPtr<IFileArchive> archive = mountZip(file, true);
    const IFileEntryList& list = *archive->getFileList();
    std::vector<path> names;
    for (u32 i = 0; i < 16; ++i)
    {
        // Picks 16 entries scattered over the archive. For 256 entries, i = 1 gives n = 239 and
        // the name "TEXTURES/set45/entry239.tga". The folder and number must follow the pattern of
        // `zipOfEmptyEntries`, or the look-ups would miss.
        const u32 n = u32(u64(i) * 7919 % count);
        names.emplace_back(("TEXTURES/set" + std::to_string(n % 97) + "/entry" + std::to_string(n) + ".tga").c_str());
    }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(list.findFile(names[i]));
        i = (i + 1) % names.size();
    }
    state.SetComplexityN(count);
}
// A few names asked again and again keep their search paths in the cache: the count of comparisons shows,
// not the latency of memory.
BENCHMARK(LookUpOneName)->RangeMultiplier(4)->Range(1 << 8, 1 << 18)->Complexity(benchmark::oLogN);

} // namespace
