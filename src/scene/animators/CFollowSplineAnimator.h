#pragma once

#include "kel/core/array.h"
#include "kel/core/vector3d.h"
#include "kel/scene/ISceneNodeAnimatorFinishing.h"

namespace kel::scene
{

/// Moves its node along a cubic Hermite spline through control points, `Speed` segments per second, whose
/// tangents are the neighbouring points' differences times `Tightness` (0.5: a Catmull-Rom curve).
class CFollowSplineAnimator : public ISceneNodeAnimatorFinishing
{
public:
    /// The node is at the first point at `startTime` (milliseconds).
    CFollowSplineAnimator(u32 startTime, const core::array<core::vector3df>& points, f32 speed, f32 tightness,
                          bool loop, bool pingPong);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_FOLLOW_SPLINE; }

    /// "Speed", "Tightness", "Loop", "PingPong", then "Point1", "Point2", ...; for an editor one more zero
    /// point.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads the points up to the first missing number; for an editor drops up to two trailing zero points,
    /// keeping at least two.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    /// Whether `timeMs` has reached the start time, once; see `animateNode`.
    bool hasStarted(u32 timeMs);

    core::array<core::vector3df> Points;
    f32 Speed;
    f32 Tightness;
    u32 StartTime;
    bool Loop;
    bool PingPong;
    /// Set at the first step at or after the start time.
    bool Started = false;
};

} // namespace kel::scene
