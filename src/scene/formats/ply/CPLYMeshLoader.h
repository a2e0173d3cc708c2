#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

/// Reads polygon files (".ply") with an ASCII, binary little-endian or binary big-endian body: the "vertex"
/// element gives the vertices (y and z exchanged) and the "face" element the triangles (winding reversed) of
/// one buffer, with 32-bit indices past 65,535 vertices; other elements are skipped. Normals missing in the file
/// are made flat through the scene manager's mesh tools.
class CPLYMeshLoader : public IMeshLoader
{
public:
    /// The manager is borrowed and must outlive the loader.
    explicit CPLYMeshLoader(ISceneManager* manager) : manager_(manager) {}

    bool isLoadableExtension(const io::path& fileName) const override;
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    CSceneManagerLink manager_;
};

} // namespace kel::scene
