#pragma once
// The scene of the static mesh readers' tests: they write the files a mesh refers to (textures) into the folder
// and load the mesh by its full name there.

#include "CapturingLogger.h"
#include "MemoryFiles.h"
#include "SoftwareScene.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshLoader.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kel::test
{

struct StaticMeshFixture : SoftwareScene
{
    /// The mesh that `loader` reads from `bytes` under the name `name` inside the folder.
    RefPtr<scene::IAnimatedMesh> load(scene::IMeshLoader& loader, const std::vector<u8>& bytes, const std::string& name)
    {
        const io::path full = folder / name;
        // Set, this keeps every file read, as seeds for the fuzz targets.
        if (const char* seeds = std::getenv("KEL_WRITE_SEEDS"))
        {
            const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            const size_t dot = name.rfind('.');
            std::ofstream(std::string(seeds) + "/" + test + "-" + std::to_string(++seedCount_) +
                              (dot == std::string::npos ? "" : name.substr(dot)),
                          std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        auto file = readFile(bytes, full.chars());
        return adopt(loader.createMesh(file.get()));
    }

    /// Writes a small opaque picture as `relative` in the folder, in the format its extension names.
    io::path writePicture(const std::string& relative, video::SColor color = video::SColor(255, 200, 100, 50))
    {
        return writePictureOf(relative, color);
    }

    u32 seedCount_ = 0;

    template <class Vertex = video::SVertex>
    static const scene::CMeshBuffer<Vertex>& bufferOf(scene::IAnimatedMesh& mesh, u32 index)
    {
        return dynamic_cast<const scene::CMeshBuffer<Vertex>&>(*mesh.getMesh(0)->getMeshBuffer(index));
    }

    /// The mesh's triangles, each as its three corner positions, buffer after buffer.
    static std::vector<std::array<core::vector3df, 3>> triangles(scene::IAnimatedMesh& mesh);
};

template <class Buffer>
void appendTriangles(const Buffer& buffer, std::vector<std::array<core::vector3df, 3>>& out)
{
    for (u32 i = 0; i + 2 < buffer.indices.size(); i += 3)
        out.push_back({buffer.vertices[buffer.indices[i]].position, buffer.vertices[buffer.indices[i + 1]].position,
                       buffer.vertices[buffer.indices[i + 2]].position});
}

inline std::vector<std::array<core::vector3df, 3>> StaticMeshFixture::triangles(scene::IAnimatedMesh& mesh)
{
    std::vector<std::array<core::vector3df, 3>> out;
    const scene::IMesh& frame = *mesh.getMesh(0);
    for (u32 b = 0; b < frame.getMeshBufferCount(); ++b)
    {
        const scene::IMeshBuffer* buffer = frame.getMeshBuffer(b);
        if (auto* standard = dynamic_cast<const scene::CMeshBuffer<video::SVertex>*>(buffer))
            appendTriangles(*standard, out);
        else if (auto* two = dynamic_cast<const scene::CMeshBuffer<video::SVertexTwoCoords>*>(buffer))
            appendTriangles(*two, out);
        else if (auto* tangents = dynamic_cast<const scene::CMeshBuffer<video::SVertexTangents>*>(buffer))
            appendTriangles(*tangents, out);
    }
    return out;
}

} // namespace kel::test
