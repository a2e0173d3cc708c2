#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::scene
{

/// The scene manager's collision queries: ray hits against triangle selectors, ellipsoid collide-and-slide,
/// screen and world coordinates, and node picking.
class ICollisionManager : public virtual IReferenceCounted
{
};

} // namespace kel::scene
