#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/box3d.h"
#include "kel/core/line3d.h"
#include "kel/core/matrix4.h"
#include "kel/core/triangle3d.h"

namespace kel::scene
{

class ISceneNode;

/// Supplies the world-space triangles of scene nodes to collision queries: all of them, those near a box, those
/// near a line segment. Nodes hold their selector (`ISceneNode::setTriangleSelector`); the scene manager creates
/// them. A selector does not keep its node alive: once the node is gone it answers with no triangles.
///
/// Every query writes at most `arraySize` triangles to the front of the caller's array and reports the number
/// written in `outTriangleCount`. Boxes and lines are in world space; `transform` (may be null) moves only the
/// output points and never changes which triangles are chosen. Box and line queries may return more than
/// strictly touches, never fewer.
class ITriangleSelector : public virtual IReferenceCounted
{
public:
    /// The number of triangles the selector holds.
    virtual s32 getTriangleCount() const = 0;

    /// All triangles, in the order that `getSceneNodeForTriangle` numbers.
    virtual void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                              const core::matrix4* transform = nullptr) const = 0;

    /// The triangles near the world-space `box`.
    virtual void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                              const core::box3df& box, const core::matrix4* transform = nullptr) const = 0;

    /// The triangles near the world-space segment `line`.
    virtual void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                              const core::line3df& line, const core::matrix4* transform = nullptr) const = 0;

    /// The node of triangle `triangleIndex` in the order of the query for all triangles, or null; no reference
    /// for the caller.
    virtual ISceneNode* getSceneNodeForTriangle(u32 triangleIndex) const = 0;

    /// The number of selectors this one stands for: 1 for a simple selector, the members for a composite.
    virtual u32 getSelectorCount() const = 0;

    /// Selector `index` of those this one stands for (a simple selector is itself at 0), or null past the end.
    virtual ITriangleSelector* getSelector(u32 index) = 0;
    virtual const ITriangleSelector* getSelector(u32 index) const = 0;
};

/// A selector that answers for several member selectors, asking them in the order they were added. A member may
/// add or remove members, itself among them, while it is asked: the query goes on with the members after it that
/// remain, and members added meanwhile are asked from the next query on.
class ICompositeTriangleSelector : public ITriangleSelector
{
public:
    /// Appends and holds `selector`; null is ignored. A selector added twice is asked twice. A selector that
    /// is this composite or stands for it, through members at any depth, is refused with a logged warning.
    virtual void addSelector(ITriangleSelector* selector) = 0;

    /// Drops the first entry of `selector`; false when it is no member.
    virtual bool removeSelector(ITriangleSelector* selector) = 0;

    /// Drops every member.
    virtual void removeAllSelectors() = 0;
};

} // namespace kel::scene
