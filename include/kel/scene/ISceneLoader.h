#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel::io
{
class IReadFile;
} // namespace kel::io

namespace kel::scene
{

class ISceneNode;
class ISceneUserDataCallback;

/// A reader of scene files, registered on the scene manager (`ISceneManager::addSceneLoader`); the one built
/// in reads "kel_scene" XML.
class ISceneLoader : public virtual IReferenceCounted
{
public:
    /// Whether the file name looks like a scene this loader reads.
    virtual bool isLoadableExtension(const io::path& fileName) const = 0;
    /// Whether the file's content looks like a scene this loader reads. The scene manager rewinds the file to
    /// where it started afterwards.
    virtual bool isLoadableFile(io::IReadFile* file) const = 0;
    /// Reads the scene into the scene manager, under `rootNode` (null: the root). False when the file holds
    /// no scene of this kind or ends before the scene does; nodes read up to there stay.
    virtual bool loadScene(io::IReadFile* file, ISceneUserDataCallback* userDataCallback = nullptr,
                           ISceneNode* rootNode = nullptr) = 0;
};

} // namespace kel::scene
