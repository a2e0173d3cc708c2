#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/ISceneLoader.h"

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::scene
{

class ISceneManager;

/// The reader of "kel_scene" XML files: a "kel_scene" element with the scene's attributes, the root's
/// animators and user data, and nested "node" elements with their attributes, materials, animators, user data
/// and children.
class CXmlSceneLoader final : public ISceneLoader
{
public:
    /// Neither is held: the scene manager holds both and this loader.
    CXmlSceneLoader(ISceneManager* manager, io::IFileSystem* fileSystem) : Manager(manager), FileSystem(fileSystem) {}

    /// True for the extension "kel" in any letter case, and for a name that ends in a dot.
    bool isLoadableExtension(const io::path& fileName) const override;
    /// Every file: the content is judged while it is read.
    bool isLoadableFile(io::IReadFile* file) const override;
    bool loadScene(io::IReadFile* file, ISceneUserDataCallback* userDataCallback, ISceneNode* rootNode) override;

private:
    CSceneManagerLink Manager;
    io::IFileSystem* FileSystem;
};

} // namespace kel::scene
