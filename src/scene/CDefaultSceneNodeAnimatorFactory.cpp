/*
 * Makes animators from a type number or a name, through one table whose row number is the type's
 * value. A call by name looks up the number and goes on to the call by type, which runs the row's
 * function and attaches the result to the target. The listing calls read the same table, so what
 * is listed and what can be made stay in step.
 */
#include "scene/CDefaultSceneNodeAnimatorFactory.h"

#include "kel/core/RefPtr.h"
#include "kel/scene/ICollisionResponseAnimator.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "scene/animators/CCameraFPSAnimator.h"
#include "scene/animators/CCameraMayaAnimator.h"

#include <iterator>
#include <string_view>

namespace kel::scene
{

namespace
{

using Create = ISceneNodeAnimator* (*)(ISceneManager& manager, ICursorControl* cursorControl, ISceneNode* target);

// A plain function pointer is enough for `create`, because the lambdas in the table capture
// nothing.
struct SAnimatorTypeEntry
{
    const c8* TypeName;
    Create create;
};

// Indexed by `EAnimatorType`.
const SAnimatorTypeEntry AnimatorTypes[] = {
    {"flyCircle", [](ISceneManager& m, ICursorControl*, ISceneNode*)
     { return m.createFlyCircleAnimator(core::vector3df(0, 0, 0), 10, 0.001f, core::vector3df(0, 1, 0), 0, 0); }},
    {"flyStraight",
     [](ISceneManager& m, ICursorControl*, ISceneNode*) {
         return m.createFlyStraightAnimator(core::vector3df(0, 0, 0), core::vector3df(100, 100, 100), 10000, true,
                                            false);
     }},
    {"followSpline",
     [](ISceneManager& m, ICursorControl*, ISceneNode*)
     {
         const core::array<core::vector3df> points{core::vector3df(0, 0, 0), core::vector3df(10, 5, 10)};
         return m.createFollowSplineAnimator(0, points, 1, 0.5f, true, false);
     }},
    {"rotation", [](ISceneManager& m, ICursorControl*, ISceneNode*)
     { return m.createRotationAnimator(core::vector3df(0.3f, 0, 0)); }},
    {"texture", [](ISceneManager& m, ICursorControl*, ISceneNode*)
     { return m.createTextureAnimator(core::array<video::ITexture*>(), 250, true); }},
    {"deletion", [](ISceneManager& m, ICursorControl*, ISceneNode*) { return m.createDeletionAnimator(5000); }},
    {"collisionResponse",
     [](ISceneManager& m, ICursorControl*, ISceneNode* target) -> ISceneNodeAnimator*
     {
         // This is the only row that passes the target on. The return type is spelled out because
         // a lambda converts only to a function pointer with its own return type, and the pointer
         // made here is of a derived class.
         return m.createCollisionResponseAnimator(nullptr, target, core::vector3df(30, 60, 30),
                                                  core::vector3df(0, -10, 0), core::vector3df(0, 0, 0), 0.0005f);
     }},
    // The camera controls are built here, with the factory's cursor control, rather than by the scene manager.
    {"cameraFPS",
     [](ISceneManager&, ICursorControl* cursor, ISceneNode*) -> ISceneNodeAnimator*
     { return new CCameraFPSAnimator(cursor, 100, 0.5f, 0, nullptr, 0, false, false); }},
    {"cameraMaya",
     [](ISceneManager&, ICursorControl* cursor, ISceneNode*) -> ISceneNodeAnimator*
     { return new CCameraMayaAnimator(cursor, -1500, 200, 1500, 70); }},
};
// Catches a missing or surplus row but not a wrong order: a new type needs its row at the position
// of its enumerator.
static_assert(std::size(AnimatorTypes) == ANIMATOR_COUNT);

} // namespace

// The cast to unsigned turns a negative type into a large number, so one comparison refuses both
// ends. The caller gets its own reference to the animator, whether or not a target was given.
ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(EAnimatorType type, ISceneNode* target)
{
    // A factory kept past its scene manager makes nothing.
    if (u32(type) >= ANIMATOR_COUNT || !Manager)
        return nullptr;
    // Held until it is handed out: memory may run out while the target takes it.
    auto animator = adopt(AnimatorTypes[type].create(*Manager, CursorControl.get(), target));
    // The target takes a reference of its own; the one held here is still the caller's.
    if (animator && target)
        target->addAnimator(animator.get());
    return animator.release();
}

ISceneNodeAnimator* CDefaultSceneNodeAnimatorFactory::createSceneNodeAnimator(const c8* typeName, ISceneNode* target)
{
    // An unknown name arrives as `ANIMATOR_UNKNOWN`, and this relies on that value failing the
    // range check.
    return createSceneNodeAnimator(getTypeFromName(typeName), target);
}

EAnimatorType CDefaultSceneNodeAnimatorFactory::getCreatableAnimatorType(u32 index) const
{
    // Index and type are the same number here, since the table is indexed by type.
    return index < ANIMATOR_COUNT ? EAnimatorType(index) : ANIMATOR_UNKNOWN;
}

const c8* CDefaultSceneNodeAnimatorFactory::getCreatableAnimatorTypeName(u32 index) const
{
    return index < ANIMATOR_COUNT ? AnimatorTypes[index].TypeName : nullptr;
}

const c8* CDefaultSceneNodeAnimatorFactory::getCreatableAnimatorTypeName(EAnimatorType type) const
{
    // An out-of-range type gives null through the index check of the other overload.
    return getCreatableAnimatorTypeName(u32(type));
}

// Compares whole names with case: "rotation" is row 3 and gives `EAnimatorType(3)`, while
// "Rotation" gives `ANIMATOR_UNKNOWN`.
EAnimatorType CDefaultSceneNodeAnimatorFactory::getTypeFromName(const c8* name)
{
    // A `std::string_view` must not be compared with a null pointer, so null is answered first.
    if (!name)
        return ANIMATOR_UNKNOWN;
    for (u32 i = 0; i < ANIMATOR_COUNT; ++i)
        if (std::string_view(AnimatorTypes[i].TypeName) == name)
            return EAnimatorType(i);
    return ANIMATOR_UNKNOWN;
}

} // namespace kel::scene
