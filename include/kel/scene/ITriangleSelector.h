#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::scene
{

/// Supplies the world-space triangles of scene nodes to collision queries: all of them, those in a box, those
/// along a line. Nodes hold their selector (`ISceneNode::setTriangleSelector`); the scene manager creates them.
class ITriangleSelector : public virtual IReferenceCounted
{
};

/// A selector that answers for several member selectors.
class ICompositeTriangleSelector : public ITriangleSelector
{
};

} // namespace kel::scene
