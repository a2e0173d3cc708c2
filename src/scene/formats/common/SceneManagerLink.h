#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/RefPtr.h"

#include <optional>

namespace kel::io
{
class IReadFile;
}

namespace kel::scene
{

class ISceneManager;

/// What a loader or writer keeps of the scene manager that made it, without keeping the manager: the manager
/// while it lives, null once it is gone. A manager of the engine holds one for everything it makes and clears it
/// as it goes, so that what an application keeps past it fails cleanly instead of reaching freed memory.
class SceneManagerLink : public virtual IReferenceCounted
{
public:
    explicit SceneManagerLink(ISceneManager* manager) : manager_(manager), given_(manager != nullptr) {}

    /// The manager: null once it is gone, or when none was given.
    ISceneManager* get() const { return manager_; }
    /// The manager with which to read `file` (null when none was given); nothing, with a logged reason, once
    /// the manager is gone.
    std::optional<ISceneManager*> forLoad(const io::IReadFile* file) const;
    /// Called by the manager as it goes.
    void clear() { manager_ = nullptr; }

private:
    ISceneManager* manager_;
    bool given_;
};

/// The link shared by all that `manager` makes: for a manager of the engine the one it clears as it goes; for
/// another (an application's own) a link of its own that holds the pointer as given.
RefPtr<SceneManagerLink> linkTo(ISceneManager* manager);

} // namespace kel::scene
