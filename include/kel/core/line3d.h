#pragma once

#include "kel/core/line2d.h"
#include "kel/core/vector3d.h"

namespace kel::core
{

/// A 3D segment: rays for picking and collision run from `start` to `end`.
template <class T>
using line3d = line<vector3d<T>>;

using line3df = line3d<f32>;

} // namespace kel::core
