#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::core
{

/// What the objects that an owner makes hold of it, one reference each, so that they may outlive it: the owner
/// while it is there, null from the moment it goes. The owner makes one and releases it as it ends.
template <class T>
class COwnerHandle : public virtual IReferenceCounted
{
public:
    explicit COwnerHandle(T* owner) : owner_(owner) {}

    /// The owner, or null once it is gone.
    T* get() const { return owner_; }
    /// For the owner, as it goes.
    void release() { owner_ = nullptr; }

private:
    T* owner_;
};

} // namespace kel::core
