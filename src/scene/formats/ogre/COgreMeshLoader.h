#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/ogre/OgreRecords.h"

#include <string>
#include <unordered_map>

namespace kel::scene
{

/// The loader of binary Ogre meshes (extension "mesh", serializer versions 1.30, 1.40 and 1.41), with the
/// material script named after the mesh file and the skeleton that the mesh links to or that is named after it.
/// Materials of every script read so far stay known; those of the mesh's own script are preferred.
class COgreMeshLoader final : public IMeshLoader
{
public:
    /// Both are held; either may be null (no scripts, skeletons or textures are read then).
    COgreMeshLoader(io::IFileSystem* fileSystem, video::IVideoDriver* driver);

    bool isLoadableExtension(const io::path& fileName) const override;
    /// A skinned mesh when a skeleton with bones was found, else a one-frame mesh; null with a logged reason
    /// (none for a file that is not an Ogre mesh).
    IAnimatedMesh* createMesh(io::IReadFile* file) override;

private:
    void loadMaterialScript(const io::path& meshName);
    bool loadSkeleton(const io::path& meshName, const io::path& name, ogre::SOgreSkeleton& skeleton);
    const ogre::SOgrePassRecord* findPass(const core::stringc& name) const;
    video::ITexture* texture(const core::stringc& name);

    RefPtr<io::IFileSystem> fileSystem_;
    RefPtr<video::IVideoDriver> driver_;
    io::path meshDirectory_;
    // The first pass of each named material: those of the current file's script, and those of earlier ones.
    // The first of a name wins in each.
    std::unordered_map<std::string, ogre::SOgrePassRecord> currentPasses_;
    std::unordered_map<std::string, ogre::SOgrePassRecord> earlierPasses_;
};

} // namespace kel::scene
