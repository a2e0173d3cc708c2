/*
 * Measures reading and posing a skinned mesh from .x text generated in memory, so no model file is
 * needed. `strip` writes the text and `load` passes it to a loader as a memory file; the templates
 * of MeshLoading.h run the timed loops around them. One benchmark builds and drops a mesh on every
 * load, the other loads once and keeps asking the same mesh for frames.
 */
#include "kel/io/IReadFile.h"
#include "scene/formats/x/CXMeshLoader.h"
#include "scene/mesh/CSkinnedMesh.h"

#include "MeshLoading.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace kel;
using namespace kel::scene;

namespace
{

// A text .x file of a strip of `count` vertices in two materials, every vertex weighted to one of two joints,
// and a bend of the second joint over 20 frames.
std::string strip(u32 count)
{
    // Rounds an odd count down, 1001 to 1000, so that the joints share the vertices equally. The
    // count must exceed 2, since `count - 2` below is unsigned.
    count &= ~1u;
    std::string text = "xof 0303txt 0032\nFrame A { Frame B { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,"
                       "0,0,1,1;; } } }\nMesh {\n" +
                       std::to_string(count) + ";\n";
    for (u32 v = 0; v < count; ++v)
        text += (v ? "," : "") + std::to_string(v % 2) + ";0;" + std::to_string(v / 2) + ";";
    const u32 triangles = count - 2;
    text += ";\n" + std::to_string(triangles) + ";\n";
    // Odd triangles swap their last two corners to keep one winding along the strip: t = 0 gives
    // 0,1,2 and t = 1 gives 1,3,2. The highest index is count - 1.
    for (u32 t = 0; t < triangles; ++t)
        text += (t ? ",3;" : "3;") + std::to_string(t) + "," + std::to_string(t + 1 + t % 2) + "," +
                std::to_string(t + 2 - t % 2) + ";";
    text += ";\nMeshMaterialList { 2; " + std::to_string(triangles) + ";";
    for (u32 t = 0; t < triangles; ++t)
        text += (t ? "," : "") + std::string(t < triangles / 2 ? "0" : "1");
    text += ";; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } }\n";
    for (const c8* joint : {"A", "B"})
    {
        const bool second = joint[0] == 'B';
        text += std::string("SkinWeights { \"") + joint + "\"; " + std::to_string(count / 2) + "; ";
        for (u32 v = second ? count / 2 : 0, end = second ? count : count / 2; v < end; ++v)
            text += std::to_string(v) + ",";
        // Turns the comma after the last entry into the list's closing semicolon.
        text.back() = ';';
        for (u32 v = 0; v < count / 2; ++v)
            text += "1,";
        text.back() = ';';
        // The offset matrix undoes the joint's rest position: frame B stands at z = 1, so its
        // offset is -1, while A has none.
        text += std::string("1,0,0,0,0,1,0,0,0,0,1,0,0,0,") + (second ? "-1" : "0") + ",1;; }\n";
    }
    return text + "}\nAnimationSet { Animation { {B} AnimationKey { 0; 2; 0;4;1,0,0,0;;, 20;4;0.7071,0.7071,0,0;;; "
                  "} } }\n";
}

RefPtr<CSkinnedMesh> load(CXMeshLoader& loader, const std::string& text)
{
    auto file = adopt(io::createMemoryReadFile(text.data(), s32(text.size()), "strip.x", false));
    return adopt(static_cast<CSkinnedMesh*>(loader.createMesh(file.get())));
}

void loadRatio(benchmark::State& state)
{
    auto loader = makeRef<CXMeshLoader>(nullptr, nullptr);
    bench::loadRatio(state, strip, [&](const std::string& text) { benchmark::DoNotOptimize(load(*loader, text)); });
}
// Manual time is what `compare` sets, the load of the whole file alone; otherwise the ten small
// loads would count as well.
BENCHMARK(loadRatio)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Posing and skinning a loaded strip frame by frame.
void loadedSkinningFrame(benchmark::State& state)
{
    auto loader = makeRef<CXMeshLoader>(nullptr, nullptr);
    RefPtr<CSkinnedMesh> mesh = load(*loader, strip(u32(state.range(0))));
    bench::framePosing(state, 20, [&](s32 frame) { benchmark::DoNotOptimize(mesh->getMesh(frame)); });
}
BENCHMARK(loadedSkinningFrame)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
