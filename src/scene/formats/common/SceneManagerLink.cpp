/*
 * Finds the link through which loaders reach their scene manager, and lets a load go on only while
 * that manager lives.
 */
#include "scene/formats/common/SceneManagerLink.h"

#include "kel/core/Logging.h"
#include "kel/io/IReadFile.h"
#include "scene/CSceneManager.h"

namespace kel::scene
{

RefPtr<SceneManagerLink> linkTo(ISceneManager* manager)
{
    if (auto* own = dynamic_cast<CSceneManager*>(manager))
        return RefPtr<SceneManagerLink>(own->getLink());
    return makeRef<SceneManagerLink>(manager);
}

std::optional<ISceneManager*> SceneManagerLink::forLoad(const io::IReadFile* file) const
{
    // A null manager counts as gone only if one was given at first; otherwise null is a valid
    // answer.
    if (manager_ || !given_)
        return manager_;
    Logging::log("Could not load mesh, its scene manager is gone", file ? file->getFileName() : io::path(), LOG_ERROR);
    return std::nullopt;
}

} // namespace kel::scene
