#pragma once

#include "kel/scene/CSceneNodeLink.h"

namespace kel::scene
{

class ISceneManager;

/// A pointer to a scene manager that does not keep it alive and turns null when the manager is destroyed.
/// Nodes, animators and the manager's own helpers reach their manager through it, so that one kept past its
/// manager (by the application, or as another manager's active camera) reaches nothing freed. It links to the
/// manager's root node, which goes with the manager.
class CSceneManagerLink
{
public:
    CSceneManagerLink() = default;
    /// Not explicit: a link is set from a manager pointer as the pointer was.
    CSceneManagerLink(ISceneManager* manager) { reset(manager); } // NOLINT(google-explicit-constructor)
    CSceneManagerLink& operator=(ISceneManager* manager)
    {
        reset(manager);
        return *this;
    }

    /// Points the link at `manager` (null: at nothing).
    void reset(ISceneManager* manager);

    /// The manager, or null once it is destroyed.
    ISceneManager* get() const { return root_.get() ? manager_ : nullptr; }
    operator ISceneManager*() const { return get(); } // NOLINT(google-explicit-constructor)
    ISceneManager* operator->() const { return get(); }
    ISceneManager& operator*() const { return *get(); }
    /// The link was given a manager that is destroyed since.
    bool isGone() const { return manager_ && !root_.get(); }

private:
    ISceneManager* manager_ = nullptr;
    CSceneNodeLink root_;
};

} // namespace kel::scene
