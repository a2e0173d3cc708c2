#pragma once

#include "kel/core/types.h"

namespace kel
{

/// Virtual base of every shared engine object: one counter, which starts at 1 for the creator.
///
/// A holder grabs what it keeps and drops what it lets go; the object destroys itself when the last
/// reference is dropped. Inside the engine references are held by `RefPtr`, never counted by hand.
class IReferenceCounted
{
public:
    IReferenceCounted() = default;
    IReferenceCounted(const IReferenceCounted&) = delete;
    IReferenceCounted& operator=(const IReferenceCounted&) = delete;
    virtual ~IReferenceCounted() = default;

    /// Adds one reference.
    void grab() const { ++referenceCounter_; }

    /// Removes one reference and destroys the object at zero. Returns true when it was destroyed.
    bool drop() const
    {
        if (--referenceCounter_ != 0)
            return false;
        delete this;
        return true;
    }

    /// The current number of references.
    s32 getReferenceCount() const { return referenceCounter_; }

    /// A name for diagnostics, or null. Not owned: it must outlive the object.
    const c8* getDebugName() const { return debugName_; }

protected:
    /// Sets the diagnostic name; the text must outlive the object.
    void setDebugName(const c8* name) { debugName_ = name; }

private:
    const c8* debugName_ = nullptr;
    mutable s32 referenceCounter_ = 1;
};

} // namespace kel
