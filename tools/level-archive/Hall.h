#pragma once

// The viewer's level: a vaulted hall described as surfaces, shadow casters and lights, in the level file's own
// axes (x east, y north, z up; units as the level file has them).

#include "kel/core/vector3d.h"

#include <string>
#include <vector>

namespace level
{

using Vec = kel::core::vector3d<double>;

struct SurfaceVertex
{
    Vec position;
    Vec normal;
    double u = 0, v = 0; ///< texture coordinates, in repeats of the picture
};

/// A flat quad (a 2 x 2 grid, drawn as two triangles) or a curved patch (an odd grid of control points).
struct Surface
{
    bool curved = false;
    int texture = 0; ///< index into `Hall::textures`
    bool lit = true; ///< gets a block of a lightmap
    int width = 2;   ///< grid columns
    int height = 2;  ///< grid rows
    int luxelsAcross = 8;
    int luxelsDown = 8;
    std::vector<SurfaceVertex> grid; ///< row by row
};

/// Something that throws a shadow into the lightmaps.
struct Caster
{
    enum Kind
    {
        BOX,
        COLUMN, ///< an upright cylinder: centre and radius in x/y, height in z
        ARCH,   ///< the wall above an arch: a box minus the half disc under the curve
    } kind;
    Vec low, high;         ///< the bounds (for a column: the box around it)
    double radius = 0;     ///< column and arch radius
    double springline = 0; ///< height where the arch's curve starts
};

struct Light
{
    Vec position;
    Vec colour; ///< 1 is full brightness at the light's reach
    double reach = 300;
};

struct Hall
{
    std::vector<std::string> textures; ///< names as the level file stores them, without extension
    std::vector<Surface> surfaces;
    std::vector<Caster> casters;
    std::vector<Light> lights;
    Vec ambient{0.12, 0.12, 0.14};
    std::string entities;
};

/// The whole level, always the same.
Hall buildHall();

} // namespace level
