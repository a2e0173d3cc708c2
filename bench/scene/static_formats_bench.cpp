#include "kel/scene/COCTMeshLoader.h"
#include "kel/scene/IMeshWriter.h"
#include "kel/video/IImage.h"
#include "scene/formats/3ds/C3DSMeshLoader.h"
#include "scene/formats/kelmesh/CKelMeshLoader.h"
#include "scene/formats/lwo/CLWOMeshLoader.h"
#include "scene/formats/obj/COBJMeshLoader.h"
#include "scene/formats/ply/CPLYMeshLoader.h"
#include "scene/formats/smf/CSMFMeshLoader.h"
#include "scene/formats/stl/CSTLMeshLoader.h"

#include "Comparison.h"
#include "MeshLoading.h"
#include "common/FormatTesting.h"
#include "lwo/LwoFileBuilder.h"
#include "oct/OctFileBuilder.h"
#include "smf/SmfFileBuilder.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#ifdef KEL_BENCH_OBJ_PEER
#include <tiny_obj_loader.h>

#include <sstream>
#endif

using namespace kel;
using namespace kel::scene;
using kel::bench::compare;

namespace
{

void appendFixed(std::string& text, f64 value)
{
    c8 digits[64];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, 6);
    text.append(digits, result.ptr);
}

void appendNumber(std::string& text, u32 value)
{
    c8 digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(digits, result.ptr);
}

// An OBJ file of a closed ring (a torus, thickened on one side and twisted, so that no mirror maps it onto
// itself) of about `triangles` triangles: positions, texture coordinates and normals, one of each per grid
// point, and triangles whose corners name all three ("f a/a/a b/b/b c/c/c").
std::string ringObj(u32 triangles)
{
    const u32 around = std::max<u32>(4, u32(std::sqrt(f64(triangles) / 2))),
              across = std::max<u32>(4, triangles / 2 / around);
    constexpr f64 Pi = 3.14159265358979;
    std::string text = "# ring\no ring\n";
    text.reserve(size_t(around) * across * 140);
    std::vector<f64> normals;
    for (u32 i = 0; i < around; ++i)
        for (u32 j = 0; j < across; ++j)
        {
            const f64 u = 2 * Pi * i / around, v = 2 * Pi * j / across + 0.3 * std::sin(u);
            const f64 tube = 0.4 + 0.15 * std::cos(u) * (1 + 0.5 * std::sin(v));
            const f64 nx = std::cos(v) * std::cos(u), ny = std::cos(v) * std::sin(u), nz = std::sin(v);
            text += "v ";
            appendFixed(text, 2 * std::cos(u) + tube * nx + 0.25);
            text += ' ';
            appendFixed(text, 1.5 * std::sin(u) + tube * ny);
            text += ' ';
            appendFixed(text, tube * nz + 0.1 * std::cos(2 * u) - 1);
            text += '\n';
            normals.insert(normals.end(), {nx, ny, nz});
        }
    for (u32 i = 0; i < around; ++i)
        for (u32 j = 0; j < across; ++j)
        {
            text += "vt ";
            appendFixed(text, f64(i) / around);
            text += ' ';
            appendFixed(text, f64(j) / across);
            text += '\n';
        }
    for (size_t k = 0; k < normals.size(); k += 3)
    {
        text += "vn ";
        appendFixed(text, normals[k]);
        text += ' ';
        appendFixed(text, normals[k + 1]);
        text += ' ';
        appendFixed(text, normals[k + 2]);
        text += '\n';
    }
    text += "usemtl surface\n";
    const auto corner = [&](u32 i, u32 j)
    {
        const u32 k = (i % around) * across + (j % across) + 1;
        text += ' ';
        appendNumber(text, k);
        text += '/';
        appendNumber(text, k);
        text += '/';
        appendNumber(text, k);
    };
    for (u32 i = 0; i < around; ++i)
        for (u32 j = 0; j < across; ++j)
        {
            text += 'f';
            corner(i, j);
            corner(i + 1, j);
            corner(i + 1, j + 1);
            text += "\nf";
            corner(i, j);
            corner(i + 1, j + 1);
            corner(i, j + 1);
            text += '\n';
        }
    return text;
}

struct LoadScene
{
    test::FormatScene scene;

    RefPtr<IAnimatedMesh> load(IMeshLoader& loader, const std::string& bytes, const c8* name) const
    {
        auto file = adopt(io::createMemoryReadFile(bytes.data(), s32(bytes.size()), name, false));
        return adopt(loader.createMesh(file.get()));
    }

    // The solid of about `triangles` triangles written by one of our writers.
    std::string written(EMeshWriterType type, u32 triangles, s32 flags = MESH_WRITER_FLAG_NONE) const
    {
        const RefPtr<CMesh> mesh = test::meshOf({test::lumpySolid(triangles / 2)});
        auto writer = adopt(scene.scene->createMeshWriter(type));
        test::BufferWriteFile file("solid");
        writer->writeMesh(&file, mesh.get(), flags);
        return test::textOf(file.bytes);
    }
};

u32 triangleCount(const IAnimatedMesh* mesh)
{
    u32 count = 0;
    for (u32 b = 0; mesh && b < mesh->getMeshBufferCount(); ++b)
        count += mesh->getMeshBuffer(b)->getIndexCount() / 3;
    return count;
}

#ifdef KEL_BENCH_OBJ_PEER
// The peer parses the text into flat position, normal and texture coordinate lists and one index triple per
// corner; it does not merge corners into vertices or build buffers, which ours does on top.
size_t peerLoad(const std::string& text)
{
    tinyobj::attrib_t attributes;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, errors;
    std::istringstream in(text);
    tinyobj::LoadObj(&attributes, &shapes, &materials, &warnings, &errors, &in, nullptr, true, true);
    size_t corners = 0;
    for (const tinyobj::shape_t& shape : shapes)
        corners += shape.mesh.indices.size();
    return corners;
}

// Loading the ring of 320,000 triangles against the peer: ratio < 1 when ours is faster.
void objAgainstPeer(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<COBJMeshLoader>(scene.scene.scene.get(), scene.scene.fileSystem.get());
    const std::string text = ringObj(u32(state.range(0)));
    if (triangleCount(scene.load(*loader, text, "ring.obj").get()) * 3 != peerLoad(text))
    {
        state.SkipWithError("the two readers disagree on the triangles");
        return;
    }
    compare(
        state, [&](u32) { benchmark::DoNotOptimize(scene.load(*loader, text, "ring.obj")); },
        [&](u32) { benchmark::DoNotOptimize(peerLoad(text)); });
    state.counters["bytes"] = f64(text.size());
}
BENCHMARK(objAgainstPeer)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// One file against ten files of a tenth of it, through the same reader: ratio 1 when loading is linear in the
// file, 10 when quadratic. Both run on memory that the process already holds.
void linearity(benchmark::State& state, IMeshLoader& loader, const c8* name, const std::string& whole,
               const std::string& tenth, const LoadScene& scene)
{
    bench::keepFreedMemory();
    const u32 wholeCount = triangleCount(scene.load(loader, whole, name).get()),
              tenthCount = triangleCount(scene.load(loader, tenth, name).get());
    if (wholeCount == 0 || tenthCount == 0)
    {
        state.SkipWithError("the reader refused its file");
        return;
    }
    compare(
        state, [&](u32) { benchmark::DoNotOptimize(scene.load(loader, whole, name)); },
        [&](u32)
        {
            for (u32 i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(scene.load(loader, tenth, name));
        });
    state.counters["triangles"] = wholeCount;
}

// `linearity` on the files that `make` (triangles) gives for the benchmark's count and a tenth of it.
template <class Make>
void madeLinearity(benchmark::State& state, IMeshLoader& loader, const c8* name, Make make, const LoadScene& scene)
{
    const u32 n = u32(state.range(0));
    linearity(state, loader, name, make(n), make(n / 10), scene);
}

void objLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<COBJMeshLoader>(scene.scene.scene.get(), scene.scene.fileSystem.get());
    madeLinearity(state, *loader, "ring.obj", ringObj, scene);
}

template <EMeshWriterType Type, s32 Flags>
void writtenLinearity(benchmark::State& state, IMeshLoader& loader, const c8* name, const LoadScene& scene)
{
    const u32 n = u32(state.range(0));
    linearity(state, loader, name, scene.written(Type, n, Flags), scene.written(Type, n / 10, Flags), scene);
}

void stlBinaryLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<CSTLMeshLoader>();
    writtenLinearity<MESH_WRITER_STL, MESH_WRITER_FLAG_BINARY>(state, *loader, "solid.stl", scene);
}

void stlTextLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<CSTLMeshLoader>();
    writtenLinearity<MESH_WRITER_STL, MESH_WRITER_FLAG_NONE>(state, *loader, "solid.stl", scene);
}

void plyLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<CPLYMeshLoader>(scene.scene.scene.get());
    writtenLinearity<MESH_WRITER_PLY, MESH_WRITER_FLAG_NONE>(state, *loader, "solid.ply", scene);
}

void kelmeshLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<CKelMeshLoader>(scene.scene.scene.get());
    writtenLinearity<MESH_WRITER_KELMESH, MESH_WRITER_FLAG_NONE>(state, *loader, "solid.kelmesh", scene);
}

void appendWord(std::string& bytes, u32 value, u32 size)
{
    for (u32 i = 0; i < size; ++i)
        bytes += c8((value >> (8 * i)) & 0xFF);
}

void appendFloat(std::string& bytes, f32 value)
{
    u32 bits = 0;
    std::memcpy(&bits, &value, 4);
    appendWord(bytes, bits, 4);
}

std::string chunk3ds(u16 id, const std::string& payload)
{
    std::string bytes;
    appendWord(bytes, id, 2);
    appendWord(bytes, u32(payload.size() + 6), 4);
    return bytes + payload;
}

// A 3DS file of the solid of about `triangles` triangles: objects of at most 20,000 triangles each (a face list names
// its corners with 16 bits), every triangle with corners of its own.
std::string solid3ds(u32 triangles)
{
    const std::vector<test::Triangle> solid = test::lumpySolid(triangles / 2);
    std::string objects;
    for (size_t first = 0; first < solid.size(); first += 20000)
    {
        const size_t count = std::min<size_t>(20000, solid.size() - first);
        std::string points, faces;
        appendWord(points, u32(count * 3), 2);
        appendWord(faces, u32(count), 2);
        for (size_t t = 0; t < count; ++t)
        {
            for (const core::vector3df& p : solid[first + t])
            {
                appendFloat(points, p.X);
                appendFloat(points, p.Y);
                appendFloat(points, p.Z);
            }
            for (u32 k = 0; k < 3; ++k)
                appendWord(faces, u32(t * 3 + k), 2);
            appendWord(faces, 0, 2);
        }
        const std::string mesh = chunk3ds(0x4100, chunk3ds(0x4110, points) + chunk3ds(0x4120, faces));
        objects += chunk3ds(0x4000, "part" + std::to_string(first / 20000) + '\0' + mesh);
    }
    return chunk3ds(0x4D4D, chunk3ds(0x3D3D, objects));
}

void threeDsLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<C3DSMeshLoader>(scene.scene.scene.get(), scene.scene.fileSystem.get());
    madeLinearity(state, *loader, "solid.3ds", solid3ds, scene);
}

// A LightWave file of the solid of about `triangles` triangles in one layer, every triangle with points of its
// own; point numbers past 65,279 take the four-byte form.
std::string solidLwo(u32 triangles)
{
    namespace lwo = test::lwo;
    const std::vector<test::Triangle> solid = test::lumpySolid(triangles / 2);
    test::ByteBuilder points, polygons, tags;
    polygons.text("FACE");
    tags.text("SURF");
    const auto vx = [](test::ByteBuilder& b, u32 index)
    {
        if (index < 0xFF00)
            b.u16be(u16(index));
        else
            b.u32be(0xFF000000 | index);
    };
    for (u32 t = 0; t < solid.size(); ++t)
    {
        polygons.u16be(3);
        for (u32 k = 0; k < 3; ++k)
        {
            for (f32 value : {solid[t][k].X, solid[t][k].Y, solid[t][k].Z})
                points.u32be(std::bit_cast<u32>(value));
            vx(polygons, t * 3 + k);
        }
        vx(tags, t);
        tags.u16be(0);
    }
    return test::textOf(lwo::form("LWO2", {lwo::chunk("TAGS", lwo::s0("surface")), lwo::chunk("PNTS", points.bytes()),
                                           lwo::chunk("POLS", polygons.bytes()), lwo::chunk("PTAG", tags.bytes()),
                                           lwo::chunk("SURF", lwo::join({lwo::s0("surface"), lwo::s0("")}))}));
}

void lwoLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<CLWOMeshLoader>(scene.scene.scene.get(), scene.scene.fileSystem.get());
    madeLinearity(state, *loader, "solid.lwo", solidLwo, scene);
}

// An OCT file of the solid of about `triangles` triangles, one face a triangle, all with one texture.
std::string solidOct(u32 triangles)
{
    test::OctFile file;
    for (const test::Triangle& triangle : test::lumpySolid(triangles / 2))
    {
        file.faces.push_back({u32(file.vertices.size()), 3, 0, -1});
        for (const core::vector3df& p : triangle)
            file.vertices.push_back({p.X, p.Z, 0, 0, p});
    }
    file.textures = {{0, "wall.bmp"}};
    return test::textOf(file.bytes());
}

void octLinearity(benchmark::State& state)
{
    LoadScene scene;
    // The texture is in the driver's cache beforehand, so that every file finds it there alike.
    video::IVideoDriver* driver = scene.scene.driver.get();
    auto image = adopt(driver->createImage(video::R8G8B8, {2, 2}));
    driver->addTextureFromImage(scene.scene.fileSystem->getAbsolutePath("wall.bmp"), image.get());
    auto loader = makeRef<COCTMeshLoader>(scene.scene.scene.get(), scene.scene.fileSystem.get());
    madeLinearity(state, *loader, "solid.oct", solidOct, scene);
}

// An SMF file of the solid of about `triangles` triangles: limbs of at most 20,000 triangles each (a limb counts
// its points with 16 bits), every triangle with points of its own, the later limbs children of the first.
std::string solidSmf(u32 triangles)
{
    const std::vector<test::Triangle> solid = test::lumpySolid(triangles / 2);
    std::vector<test::Limb> limbs;
    for (size_t first = 0; first < solid.size(); first += 20000)
    {
        test::Limb& limb = limbs.emplace_back();
        for (size_t t = first; t < std::min<size_t>(first + 20000, solid.size()); ++t)
        {
            const u16 k = u16(limb.positions.size());
            limb.positions.insert(limb.positions.end(), solid[t].begin(), solid[t].end());
            limb.triangles.push_back({k, u16(k + 1), u16(k + 2)});
        }
    }
    test::Limb root = std::move(limbs.front());
    root.children.assign(std::make_move_iterator(limbs.begin() + 1), std::make_move_iterator(limbs.end()));
    return test::textOf(test::smf({root}));
}

void smfLinearity(benchmark::State& state)
{
    LoadScene scene;
    auto loader = makeRef<CSMFMeshLoader>(scene.scene.driver.get());
    madeLinearity(state, *loader, "solid.smf", solidSmf, scene);
}

BENCHMARK(objLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(stlBinaryLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(stlTextLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(plyLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(kelmeshLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(threeDsLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lwoLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(octLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(smfLinearity)->Arg(32000)->Arg(320000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
