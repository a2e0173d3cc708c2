/*
 * Checks that the time to write a mesh as COLLADA grows in line with its triangles. `gridMesh`
 * builds the input, one writer serves both sides of the comparison, and the output goes to a file
 * object that only counts bytes, so no disk is involved. The meshes are built before timing
 * starts.
 */
#include "kel/io/IFileSystem.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/CColladaMeshWriter.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"

#include "Comparison.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace kel;
using namespace kel::scene;
using kel::bench::compare;

namespace
{

// Counts what it is given and keeps nothing, so that only the writing is timed.
class CountingWriteFile : public io::IWriteFile
{
public:
    // Reports every byte as written, so the writer sees a file that never fails or fills up.
    s32 write(const void*, u32 count) override
    {
        written += count;
        return s32(count);
    }
    // Seeking is refused: the count stands for the position, which only moves forward.
    bool seek(s32, bool = false) override { return false; }
    s32 getPos() const override { return s32(written); }
    const io::path& getFileName() const override { return name_; }

    u64 written = 0;

private:
    io::path name_ = "bench.dae";
};

// A grid mesh of about `triangles` triangles, in buffers of at most 65,536 vertices.
RefPtr<CMesh> gridMesh(u32 triangles)
{
    auto mesh = makeRef<CMesh>();
    const u32 side = 128;
    for (u32 made = 0; made < triangles;)
    {
        auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
        // Rows for the triangles still to make, rounded up at 256 to a row and capped at 128.
        // 30,000 triangles need 118 rows in one buffer; 300,000 fill nine buffers of 32,768 and
        // leave 5,088 for 20 rows in a tenth.
        const u32 rows = std::min(side, (triangles - made + 2 * side - 1) / (2 * side));
        for (u32 y = 0; y <= rows; ++y)
            for (u32 x = 0; x <= side; ++x)
                buffer->vertices.push_back(video::SVertex(f32(x), std::sin(f32(x + y)), f32(y), 0, 1, 0,
                                                          video::SColor(0xFFFFFFFF), f32(x) / side, f32(y) / side));
        // Stops within a row once enough triangles are made: for 30,000 the last row gets 24 of
        // its 128 cells.
        for (u32 y = 0; y < rows && made < triangles; ++y)
            for (u32 x = 0; x < side && made < triangles; ++x, made += 2)
            {
                // A row has side + 1 = 129 vertices. A full buffer has 129 * 129 = 16,641, so the
                // highest index, 16,640, fits in 16 bits.
                const u16 corner = u16(y * (side + 1) + x);
                for (u16 index : {corner, u16(corner + side + 1), u16(corner + 1), u16(corner + 1),
                                  u16(corner + side + 1), u16(corner + side + 2)})
                    buffer->indices.push_back(index);
            }
        mesh->addMeshBuffer(buffer.get());
    }
    return mesh;
}

// Writing one mesh against writing ten meshes of a tenth of its triangles: 1 when writing is linear.
void colladaWriteRatio(benchmark::State& state)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto writer = makeRef<CColladaMeshWriter>(nullptr, nullptr, fileSystem.get());
    const u32 count = u32(state.range(0));
    RefPtr<CMesh> whole = gridMesh(count);
    RefPtr<CMesh> tenth = gridMesh(count / 10);
    compare(
        state,
        [&](u32)
        {
            // A new file for each mesh starts the count at zero again.
            CountingWriteFile file;
            benchmark::DoNotOptimize(writer->writeMesh(&file, whole.get()));
        },
        [&](u32)
        {
            for (u32 i = 0; i < 10; ++i)
            {
                CountingWriteFile file;
                benchmark::DoNotOptimize(writer->writeMesh(&file, tenth.get()));
            }
        });
}
BENCHMARK(colladaWriteRatio)->Arg(30000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
