/*
 * Builds Milkshape 3D and B3D files in memory and loads them through their readers to see how load
 * time grows with size. Both file makers draw on one square grid, which supplies the vertex
 * numbering and the triangles, so the two formats describe the same shape. A benchmark pairs a
 * loader type with its maker and passes both to the shared ratio helper, with a callback that
 * parses the bytes.
 */
#include "kel/io/IReadFile.h"
#include "scene/formats/b3d/CB3dMeshLoader.h"
#include "scene/formats/ms3d/CMS3DMeshLoader.h"
#include "scene/mesh/CSkinnedMesh.h"

#include "ByteBuilder.h"
#include "MeshLoading.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <string_view>
#include <vector>

using namespace kel;
using namespace kel::scene;

namespace
{

// A square grid of about `count` vertices, two triangles per cell, all weighted to one joint: what the
// readers spend per vertex, with the vertex sharing of Milkshape 3D and the links of B3D at work.
struct Grid
{
    u32 side;
    // The root is rounded down, so 20000 gives side 141 and 19881 vertices; the minimum of 2
    // guarantees at least one cell.
    explicit Grid(u32 count) : side(std::max(2u, u32(std::sqrt(f64(count))))) {}
    u32 vertices() const { return side * side; }
    template <class Emit>
    void triangles(Emit emit) const
    {
        for (u32 y = 0; y + 1 < side; ++y)
            for (u32 x = 0; x + 1 < side; ++x)
            {
                // With side 3, cell (1, 1) has a=4, b=5, c=7, d=8 and emits 4,5,8 and 4,8,7: both
                // wind the same way and share the diagonal.
                const u32 a = y * side + x, b = a + 1, c = a + side, d = c + 1;
                emit(a, b, d);
                emit(a, d, c);
            }
    }
};

void f32le(test::ByteBuilder& b, f32 value) { b.u32le(std::bit_cast<u32>(value)); }

// Byte by byte: an optimised insert into the empty builder trips a false overflow warning of the compiler.
void tag(test::ByteBuilder& b, std::string_view text)
{
    for (c8 c : text)
        b.u8le(u8(c));
}

std::vector<u8> ms3dGrid(u32 count)
{
    // Vertex counts and corner numbers are written with 16 bits; the cap gives at most side 255,
    // or 65025 vertices.
    const Grid grid(std::min(count, 65535u));
    test::ByteBuilder b;
    tag(b, "MS3D000000");
    b.u32le(4).u16le(u16(grid.vertices()));
    for (u32 v = 0; v < grid.vertices(); ++v)
    {
        b.u8le(0);
        for (f32 c : {f32(v % grid.side), 0.0f, f32(v / grid.side)})
            f32le(b, c);
        b.u8le(0).u8le(1);
    }
    u32 triangles = 0;
    // The count precedes the triangles in the file, so a first pass only counts them.
    grid.triangles([&](u32, u32, u32) { ++triangles; });
    b.u16le(u16(std::min(triangles, 65535u)));
    u32 written = 0;
    grid.triangles(
        [&](u32 p, u32 q, u32 r)
        {
            // The emitter cannot stop the grid's loop, so surplus triangles are skipped here,
            // keeping the records equal to the capped count above. Side 244 yields 118098
            // triangles, of which 65535 are written.
            if (written++ >= 65535)
                return;
            b.u16le(0).u16le(u16(p)).u16le(u16(q)).u16le(u16(r));
            for (u32 k = 0; k < 3; ++k)
                for (f32 c : {0.0f, 1.0f, 0.0f})
                    f32le(b, c);
            // Texture coordinates depend only on the vertex number, and the normal is constant, so
            // corners naming the same vertex agree and can be shared.
            for (u32 corner : {p, q, r})
                f32le(b, f32(corner % grid.side));
            for (u32 corner : {p, q, r})
                f32le(b, f32(corner / grid.side));
            b.u8le(0).u8le(0);
        });
    b.u16le(0).u16le(0);
    for (f32 c : {25.0f, 0.0f})
        f32le(b, c);
    b.u32le(0).u16le(1).u8le(0).field("bone", 32).field("", 32).zeros(24).u16le(0).u16le(0);
    return b.bytes();
}

std::vector<u8> b3dGrid(u32 count)
{
    const Grid grid(count);
    test::ByteBuilder b;
    std::vector<size_t> open;
    // The chunk's length is unknown until its body is written, so a zero holds its place and its
    // offset goes on the stack.
    auto begin = [&](const char* name)
    {
        tag(b, name);
        open.push_back(b.size());
        b.u32le(0);
    };
    auto end = [&]
    {
        // The length excludes the tag and the length field itself: four 8-byte links give 32.
        // Chunks must close innermost first.
        b.patch32(open.back(), u32(b.size() - open.back() - 4));
        open.pop_back();
    };
    begin("BB3D");
    b.u32le(1);
    begin("NODE");
    b.text("body").u8le(0);
    for (f32 c : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        f32le(b, c);
    begin("MESH");
    b.u32le(u32(-1));
    begin("VRTS");
    b.u32le(1).u32le(1).u32le(2);
    for (u32 v = 0; v < grid.vertices(); ++v)
        for (f32 c : {f32(v % grid.side), 0.0f, f32(v / grid.side), 0.0f, 1.0f, 0.0f, 0.5f, 0.5f})
            f32le(b, c);
    end();
    begin("TRIS");
    b.u32le(u32(-1));
    // Corner numbers take 32 bits here, so this grid needs no cap.
    grid.triangles([&](u32 p, u32 q, u32 r) { b.u32le(p).u32le(q).u32le(r); });
    end();
    end();
    begin("BONE");
    for (u32 v = 0; v < grid.vertices(); ++v)
    {
        b.u32le(v);
        f32le(b, 1);
    }
    end();
    end();
    end();
    return b.bytes();
}

template <class Loader>
void load(Loader& loader, const std::vector<u8>& bytes, const c8* name)
{
    auto file = adopt(io::createMemoryReadFile(bytes.data(), s32(bytes.size()), name, false));
    benchmark::DoNotOptimize(adopt(loader.createMesh(file.get())));
}

template <class Loader, std::vector<u8> (*Make)(u32)>
void loadRatio(benchmark::State& state, const c8* name)
{
    // One loader serves every load of the run.
    auto loader = makeRef<Loader>(nullptr);
    bench::loadRatio(state, Make, [&](const std::vector<u8>& bytes) { load(*loader, bytes, name); });
}

void ms3dLoadRatio(benchmark::State& state) { loadRatio<CMS3DMeshLoader, ms3dGrid>(state, "grid.ms3d"); }
BENCHMARK(ms3dLoadRatio)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond);

void b3dLoadRatio(benchmark::State& state) { loadRatio<CB3dMeshLoader, b3dGrid>(state, "grid.b3d"); }
BENCHMARK(b3dLoadRatio)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
