#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IAnimatedMesh.h"

namespace kel::io
{
class IReadFile;
} // namespace kel::io

namespace kel::scene
{

class IMeshTools;

/// Logs why the file gives no mesh (as an error, with the file's name) and returns null.
IAnimatedMesh* refuseMesh(const c8* reason, const io::IReadFile& file);

/// What a reader of a static format returns: a new one-frame animated mesh of that type holding `mesh`,
/// playing at 25 frames per second, with the mesh's box. One reference for the caller.
IAnimatedMesh* wrapStaticMesh(CMesh& mesh, EAnimatedMeshType type);

/// A copy of the buffer in the tangent layout with tangents and binormals computed from its positions and
/// texture coordinates (normals kept), equal vertices shared; null when the tools make nothing.
RefPtr<IMeshBuffer> convertToTangents(const IMeshTools& tools, IMeshBuffer& buffer);

} // namespace kel::scene
