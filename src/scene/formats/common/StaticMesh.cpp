/*
 * Ends a static mesh load, as a logged refusal or a one-frame animated mesh, and converts single
 * buffers to the tangent layout.
 */
#include "scene/formats/common/StaticMesh.h"

#include "kel/core/Logging.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IMeshTools.h"

namespace kel::scene
{

IAnimatedMesh* refuseMesh(const c8* reason, const io::IReadFile& file)
{
    Logging::log(reason, file.getFileName(), LOG_ERROR);
    return nullptr;
}

IAnimatedMesh* wrapStaticMesh(CMesh& mesh, EAnimatedMeshType type)
{
    auto result = makeRef<CFrameListMesh>(&mesh, type);
    result->setBoundingBox(mesh.getBoundingBox());
    return result.release();
}

RefPtr<IMeshBuffer> convertToTangents(const IMeshTools& tools, IMeshBuffer& buffer)
{
    // The tools work on whole meshes, so the buffer travels in a temporary one.
    auto single = makeRef<CMesh>();
    single->addMeshBuffer(&buffer);
    auto converted = adopt(tools.createMeshWithTangents(single.get(), false, false, false, true));
    if (!converted || converted->getMeshBufferCount() == 0)
        return nullptr;
    // This reference keeps the new buffer alive when `converted` lets its mesh go.
    return RefPtr<IMeshBuffer>(converted->getMeshBuffer(0));
}

} // namespace kel::scene
