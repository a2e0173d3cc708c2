#pragma once

#include "kel/core/IReferenceCounted.h"

#include <cstddef>
#include <utility>

namespace kel
{

/// A reference held on a shared object: grabs on copy and assignment, drops on release and destruction.
///
/// Assigning the object already held keeps it alive. `adopt` takes over a creating call's reference without
/// grabbing; `release` hands the held reference to the caller.
template <class T>
class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Shares `object`: grabs it.
    RefPtr(T* object) : object_(object) { grabIt(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { grabIt(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : object_(other.get())
    {
        grabIt();
    }
    template <class U>
    RefPtr(RefPtr<U>&& other) noexcept : object_(other.release())
    {
    }
    ~RefPtr() { dropIt(); }

    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): reset grabs the new object before it drops the old.
    RefPtr& operator=(const RefPtr& other)
    {
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other)
        {
            dropIt();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    /// Holds `object` (grabbed) in place of the current one; the new one is grabbed before the old is dropped.
    void reset(T* object = nullptr)
    {
        if (object)
            object->grab();
        dropIt();
        object_ = object;
    }

    /// Gives up the held reference without dropping it: the caller owns it now.
    [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    operator T*() const { return object_; }

    /// Wraps a reference that the caller already owns; see `adopt`.
    [[nodiscard]] static RefPtr adopting(T* created)
    {
        RefPtr held;
        held.object_ = created;
        return held;
    }

private:
    void grabIt() const
    {
        if (object_)
            object_->grab();
    }
    void dropIt() const
    {
        if (object_)
            object_->drop();
    }

    T* object_ = nullptr;
};

/// Takes over the reference that a creating call handed out (no grab).
template <class T>
[[nodiscard]] RefPtr<T> adopt(T* created)
{
    return RefPtr<T>::adopting(created);
}

/// Creates an object and holds its first reference.
template <class T, class... Args>
[[nodiscard]] RefPtr<T> makeRef(Args&&... args)
{
    return adopt(new T(std::forward<Args>(args)...));
}

} // namespace kel
