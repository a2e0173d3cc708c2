/*
 * Ties the concrete mesh formats to the loader and writer interfaces. One function fills a scene
 * manager with a loader for each format, the other picks a writer by its type code, and they share
 * no state. Fewer formats can be written than read: SMF, for example, has a loader here but no
 * writer. Services such as the driver and the file system are fetched from the manager during the
 * call, so one that is set later does not reach these constructor arguments.
 */
#include "scene/MeshFormats.h"

#include "kel/core/RefPtr.h"
#include "kel/scene/CColladaMeshWriter.h"
#include "kel/scene/COCTMeshLoader.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/3ds/C3DSMeshLoader.h"
#include "scene/formats/b3d/CB3dMeshLoader.h"
#include "scene/formats/bsp/CBSPMeshLoader.h"
#include "scene/formats/collada/CColladaMeshLoader.h"
#include "scene/formats/csm/CCSMLoader.h"
#include "scene/formats/dmf/CDMFMeshLoader.h"
#include "scene/formats/halflife/CMDLMeshLoader.h"
#include "scene/formats/kelmesh/CKelMeshLoader.h"
#include "scene/formats/kelmesh/CKelMeshWriter.h"
#include "scene/formats/lmts/CLMTSMeshLoader.h"
#include "scene/formats/lwo/CLWOMeshLoader.h"
#include "scene/formats/md2/CMD2MeshLoader.h"
#include "scene/formats/md3/CMD3MeshLoader.h"
#include "scene/formats/ms3d/CMS3DMeshLoader.h"
#include "scene/formats/my3d/CMY3DMeshLoader.h"
#include "scene/formats/obj/COBJMeshLoader.h"
#include "scene/formats/obj/COBJMeshWriter.h"
#include "scene/formats/ogre/COgreMeshLoader.h"
#include "scene/formats/ply/CPLYMeshLoader.h"
#include "scene/formats/ply/CPLYMeshWriter.h"
#include "scene/formats/smf/CSMFMeshLoader.h"
#include "scene/formats/stl/CSTLMeshLoader.h"
#include "scene/formats/stl/CSTLMeshWriter.h"
#include "scene/formats/x/CXMeshLoader.h"

namespace kel::scene
{

// Each format adds its line here, in the order of the list in the header.
void registerBuiltInMeshLoaders(ISceneManager& manager)
{
    // The handle is a temporary that gives up its reference at the end of the statement, so a
    // loader lives on only through a reference the manager takes in addMeshLoader. Moving a line
    // can change which loader gets a file that two of them accept, since the one added later is
    // asked earlier.
    manager.addMeshLoader(makeRef<CSTLMeshLoader>().get());
    manager.addMeshLoader(makeRef<CPLYMeshLoader>(&manager).get());
    manager.addMeshLoader(makeRef<CSMFMeshLoader>(manager.getVideoDriver()).get());
    manager.addMeshLoader(makeRef<COCTMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<CCSMLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(
        makeRef<CLMTSMeshLoader>(manager.getFileSystem(), manager.getVideoDriver(), manager.getParameters()).get());
    manager.addMeshLoader(makeRef<CMY3DMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<CDMFMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<COgreMeshLoader>(manager.getFileSystem(), manager.getVideoDriver()).get());
    manager.addMeshLoader(makeRef<CMDLMeshLoader>(&manager).get());
    manager.addMeshLoader(adopt<IMeshLoader>(new CMD3MeshLoader(&manager)).get());
    manager.addMeshLoader(makeRef<CLWOMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(adopt<IMeshLoader>(new CMD2MeshLoader).get());
    manager.addMeshLoader(makeRef<CKelMeshLoader>(&manager).get());
    manager.addMeshLoader(makeRef<CBSPMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<CColladaMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<C3DSMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<CXMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<CMS3DMeshLoader>(manager.getVideoDriver()).get());
    manager.addMeshLoader(makeRef<COBJMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<CB3dMeshLoader>(&manager).get());
}

// Nothing here keeps the writer, so two calls with the same type give two separate objects.
IMeshWriter* createBuiltInMeshWriter(ISceneManager& manager, EMeshWriterType type)
{
    switch (type)
    {
    case MESH_WRITER_KELMESH:
        return new CKelMeshWriter(manager.getVideoDriver(), manager.getFileSystem());
    case MESH_WRITER_STL:
        return new CSTLMeshWriter(&manager);
    case MESH_WRITER_OBJ:
        return new COBJMeshWriter(&manager, manager.getFileSystem());
    case MESH_WRITER_PLY:
        return new CPLYMeshWriter;
    case MESH_WRITER_COLLADA:
        return new CColladaMeshWriter(&manager, manager.getVideoDriver(), manager.getFileSystem());
    // A type without its own case above ends here, so the caller must test the result before using
    // it.
    default:
        return nullptr;
    }
}

} // namespace kel::scene
