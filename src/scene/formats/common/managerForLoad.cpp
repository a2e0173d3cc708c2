/*
 * Lets a load go on unless its scene manager is gone, which is logged; a null manager is passed on
 * as a value.
 */
#include "scene/formats/common/managerForLoad.h"

#include "kel/core/Logging.h"
#include "kel/io/IReadFile.h"

namespace kel::scene
{

std::optional<ISceneManager*> managerForLoad(const CSceneManagerLink& manager, const io::IReadFile* file)
{
    if (!manager.isGone())
        return manager.get();
    Logging::log("Could not load mesh, its scene manager is gone", file ? file->getFileName() : io::path(), LOG_ERROR);
    return std::nullopt;
}

} // namespace kel::scene
