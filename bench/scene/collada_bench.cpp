/*
 * Checks that the time to read a COLLADA document grows in line with its size. `grid` writes a
 * document as text, `Reading` holds the file system, driver, scene manager and loader that parsing
 * needs, and `readRatio` compares one large document with ten readings of a small one. Texts and
 * loader are made before the timing starts, so parsing, building the mesh and releasing it are
 * what is measured.
 */
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/collada/CColladaMeshLoader.h"
#include "video/CNullVideoDriver.h"

#include "Comparison.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace kel;
using namespace kel::scene;
using kel::bench::compare;

namespace
{

// A document of one grid of about `triangles` triangles with positions, normals and texture coordinates, each
// corner taking its own index of all three.
std::string grid(u32 triangles)
{
    // Cells along one edge, two triangles to a cell. The root is cut down and one added, so the
    // grid always has room: 30,000 triangles give side = 123, which holds 30,258, and 124 * 124 =
    // 15,376 points.
    const u32 side = 1 + u32(std::sqrt(f64(triangles) / 2));
    const u32 points = (side + 1) * (side + 1);
    std::string positions, coords, p;
    for (u32 y = 0; y <= side; ++y)
        for (u32 x = 0; x <= side; ++x)
        {
            positions += std::to_string(x) + " " + std::to_string((x * 7 + y * 3) % 5) + " " + std::to_string(y) + " ";
            coords += std::to_string(f32(x) / f32(side)) + " " + std::to_string(f32(y) / f32(side)) + " ";
        }
    // Counts the triangles really written. It rises by two per cell, so an odd request ends one
    // above it, and the document's count must come from here rather than from `triangles`.
    u32 made = 0;
    for (u32 y = 0; y < side && made < triangles; ++y)
        for (u32 x = 0; x < side && made < triangles; ++x, made += 2)
        {
            // The corners of a cell, with c and d one row of side + 1 points further on: for side
            // = 123, the first cell of row 1 has a = 124, b = 125, c = 248, d = 249.
            const u32 a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
            // Two triangles that share the edge from b to c. Each corner writes position, normal
            // and texture indices in the order of the offsets 0, 1 and 2 declared below; the
            // normal is always 0 because the document has just one. Corner 124 becomes "124 0 124
            // ".
            for (u32 corner : {a, c, b, b, c, d})
                p += std::to_string(corner) + " 0 " + std::to_string(corner) + " ";
        }
    return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
           "<source id=\"pos\"><float_array id=\"pa\" count=\"" +
           std::to_string(points * 3) + "\">" + positions +
           "</float_array><technique_common><accessor source=\"#pa\" count=\"" + std::to_string(points) +
           "\" stride=\"3\"/></technique_common></source>"
           "<source id=\"nrm\"><float_array id=\"na\" count=\"3\">0 1 0</float_array><technique_common>"
           "<accessor source=\"#na\" count=\"1\" stride=\"3\"/></technique_common></source>"
           "<source id=\"uv\"><float_array id=\"ua\" count=\"" +
           std::to_string(points * 2) + "\">" + coords +
           "</float_array><technique_common><accessor source=\"#ua\" count=\"" + std::to_string(points) +
           "\" stride=\"2\"/></technique_common></source>"
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
           "<triangles count=\"" +
           std::to_string(made) +
           "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#nrm\" "
           "offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\"/><p>" +
           p + "</p></triangles></mesh></geometry></library_geometries></COLLADA>";
}

// The members are initialised in the order they are declared, and each later one is built from
// those before it, so the order must stay.
struct Reading
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {16, 16}));
    RefPtr<ISceneManager> manager = adopt(createSceneManager(driver.get(), fileSystem.get()));
    RefPtr<CColladaMeshLoader> loader = makeRef<CColladaMeshLoader>(manager.get(), fileSystem.get());

    // Parses the text from memory. The mesh is dropped on return, so repeated calls do not pile up
    // meshes here.
    void load(const std::string& text)
    {
        auto file = adopt(io::createMemoryReadFile(text.data(), s32(text.size()), "grid.dae", false));
        auto mesh = adopt(loader->createMesh(file.get()));
        benchmark::DoNotOptimize(mesh.get());
    }
};

// Reading a document against reading one of a tenth of its triangles ten times: 1 when reading is linear,
// 10 when quadratic.
void readRatio(benchmark::State& state)
{
    Reading reading;
    const std::string whole = grid(u32(state.range(0))), tenth = grid(u32(state.range(0)) / 10);
    compare(
        state, [&](u32) { reading.load(whole); },
        [&](u32)
        {
            // With quadratic reading, ten documents of n / 10 cost 10 * (n / 10)² = n² / 10, hence
            // the 10 named above.
            for (u32 i = 0; i < 10; ++i)
                reading.load(tenth);
        });
}
// Both sizes divide by ten exactly. The larger has 389 * 389 = 151,321 points, more than 16-bit
// indices can address.
BENCHMARK(readRatio)->Arg(30000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
