#pragma once

#include "kel/scene/CSceneManagerLink.h"

#include <optional>

namespace kel::io
{
class IReadFile;
}

namespace kel::scene
{

/// The manager with which a loader reads `file`: null when the loader was made without one; nothing, with a
/// logged reason, once the manager is gone, so that a loader kept past its manager fails cleanly.
std::optional<ISceneManager*> managerForLoad(const CSceneManagerLink& manager, const io::IReadFile* file);

} // namespace kel::scene
