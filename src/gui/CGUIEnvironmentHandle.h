#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::gui
{

class IGUIEnvironment;

/// What every element holds of its environment, one reference each, so that an element the application keeps
/// may outlive it: the environment while it is there, null from the moment it goes. The environment owns one
/// and clears it as it ends.
class CGUIEnvironmentHandle : public virtual IReferenceCounted
{
public:
    explicit CGUIEnvironmentHandle(IGUIEnvironment* environment) : environment_(environment) {}

    /// The environment, or null once it is gone.
    IGUIEnvironment* get() const { return environment_; }
    /// For the environment, as it goes.
    void release() { environment_ = nullptr; }

private:
    IGUIEnvironment* environment_;
};

} // namespace kel::gui
