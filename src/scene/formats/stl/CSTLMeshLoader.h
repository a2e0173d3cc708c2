#pragma once

#include "kel/scene/IMeshLoader.h"

namespace kel::scene
{

/// Reads stereolithography files (".stl"), ASCII and binary: every triangle gets three vertices of its own,
/// mirrored in x and with its corners reversed, in plain buffers of at most 65,536 vertices.
class CSTLMeshLoader : public IMeshLoader
{
public:
    bool isLoadableExtension(const io::path& fileName) const override;
    IAnimatedMesh* createMesh(io::IReadFile* file) override;
};

} // namespace kel::scene
