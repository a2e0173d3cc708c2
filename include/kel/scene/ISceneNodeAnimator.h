#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SEvent.h"
#include "kel/scene/EAnimatorType.h"

namespace kel::io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace kel::io

namespace kel::scene
{

class ISceneManager;
class ISceneNode;

/// A small object attached to scene nodes that changes them each time they are animated: it moves, turns or
/// deletes a node, cycles its texture, resolves collisions or steers a camera from input.
///
/// A visible node calls `animateNode` on each of its animators once a frame, in the order they were added;
/// an animator may remove itself, another animator or its node during the call. Only the active camera hands
/// events on, to those of its animators whose `isEventReceiverEnabled` is true. Animators hold no reference to
/// the nodes they serve or to the scene manager.
class ISceneNodeAnimator : public virtual IReferenceCounted, public IEventReceiver
{
public:
    /// Writes the animator's settings; the default writes nothing.
    virtual void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const
    {
        (void)out;
        (void)options;
    }
    /// Reads the settings back; the default reads nothing.
    virtual void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr)
    {
        (void)in;
        (void)options;
    }

    /// Applies the animator to `node` at the virtual time `timeMs` (milliseconds).
    virtual void animateNode(ISceneNode* node, u32 timeMs) = 0;

    /// A copy configured like this one, meant for `node` under `newManager` (null: the same manager), not
    /// attached to anything; one reference for the caller, or null when the animator cannot be copied.
    virtual ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) = 0;

    /// Whether the animator wants input events; false unless it steers from input.
    virtual bool isEventReceiverEnabled() const { return false; }

    /// Takes an input event; returns true when it used it up. The default takes nothing.
    bool OnEvent(const SEvent& event) override
    {
        (void)event;
        return false;
    }

    virtual EAnimatorType getType() const { return ANIMATOR_UNKNOWN; }

    /// Whether a finishing animator has reached its end; it stays attached and keeps being called.
    virtual bool hasFinished() const { return false; }
};

} // namespace kel::scene
