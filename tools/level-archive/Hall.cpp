#include "Hall.h"

#include <algorithm>
#include <cmath>

namespace level
{

namespace
{

constexpr double Floor = 80;
constexpr double Ceiling = 528;
constexpr double West = 852, East = 1748, South = 865, North = 2465;
constexpr double StairsStart = 2144, StepRise = 16, StepRun = 24;
constexpr int StepCount = 8;
constexpr double ColumnRadius = 28, ColumnTop = 352, PierHalf = 32, BandHalf = 24, Springline = 368;
constexpr double ColumnRows[] = {1044, 1556};
constexpr double TileSize = 32;
/// Lightmaps have a luxel every 8 units.
constexpr double LuxelSize = 8;
/// Pictures are laid 128 units to a repeat.
constexpr double TextureScale = 1.0 / 128;

enum Texture
{
    FLOOR,
    WALL,
    CEILING,
    MARBLE,
    STEP,
    LAMP,
    GLOW
};

/// A flat rectangle from `corner` along `across` and `down`, cut into tiles no larger than `TileSize`, so that
/// a renderer without clipping loses only small pieces at the edge of the view. Texture coordinates are the
/// world position on the two axes that span the rectangle.
void addRectangle(Hall& hall, int texture, const Vec& corner, const Vec& across, const Vec& down, bool lit = true)
{
    const Vec normal = across.crossProduct(down).normalize();
    const int columns = std::max(1, static_cast<int>(std::ceil(across.getLength() / TileSize - 1e-9)));
    const int rows = std::max(1, static_cast<int>(std::ceil(down.getLength() / TileSize - 1e-9)));
    const Vec uAxis = Vec(across).normalize() * TextureScale;
    const Vec vAxis = Vec(down).normalize() * TextureScale;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            Surface surface;
            surface.texture = texture;
            surface.lit = lit;
            surface.luxelsAcross = std::max(1, static_cast<int>(std::ceil(across.getLength() / columns / LuxelSize)));
            surface.luxelsDown = std::max(1, static_cast<int>(std::ceil(down.getLength() / rows / LuxelSize)));
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    const Vec position =
                        corner + across * (double(column + i) / columns) + down * (double(row + j) / rows);
                    surface.grid.push_back({position, normal, position.dotProduct(uAxis), position.dotProduct(vAxis)});
                }
            hall.surfaces.push_back(std::move(surface));
        }
}

/// The faces of a box that face the hall, outwards; `faces` holds one bit each for -x, +x, -y, +y, -z, +z.
void addBox(Hall& hall, int texture, const Vec& low, const Vec& high, unsigned faces, bool lit = true)
{
    const Vec size = high - low;
    const Vec x(size.X, 0, 0), y(0, size.Y, 0), z(0, 0, size.Z);
    // Each pair of edges is ordered so that across x down points out of the box.
    if (faces & 1)
        addRectangle(hall, texture, low + z, y, -z, lit);
    if (faces & 2)
        addRectangle(hall, texture, low + x + y + z, -y, -z, lit);
    if (faces & 4)
        addRectangle(hall, texture, low + x + z, -x, -z, lit);
    if (faces & 8)
        addRectangle(hall, texture, low + y + z, x, -z, lit);
    if (faces & 16)
        addRectangle(hall, texture, low, y, x, lit);
    if (faces & 32)
        addRectangle(hall, texture, low + z, x, y, lit);
}

Surface patch(int texture, int width, int height, int luxelsAcross, int luxelsDown)
{
    Surface surface;
    surface.curved = true;
    surface.texture = texture;
    surface.width = width;
    surface.height = height;
    surface.luxelsAcross = luxelsAcross;
    surface.luxelsDown = luxelsDown;
    return surface;
}

/// A column as four quarter arcs of a biquadratic patch around its axis.
void addColumn(Hall& hall, double x, double y)
{
    Surface surface = patch(MARBLE, 9, 3, 32, 24);
    for (int row = 0; row < 3; ++row)
    {
        const double z = Floor + (ColumnTop - Floor) * row / 2;
        for (int i = 0; i < 9; ++i)
        {
            // Even points lie on the circle, odd ones are the corners of the square around it.
            const double angle = i * M_PI / 4;
            const double distance = i % 2 ? ColumnRadius * std::sqrt(2.0) : ColumnRadius;
            const Vec normal(std::cos(angle), std::sin(angle), 0);
            surface.grid.push_back({Vec(x, y, z) + normal * distance, normal, i / 4.0, -z * TextureScale});
        }
    }
    hall.surfaces.push_back(std::move(surface));
    hall.casters.push_back({Caster::COLUMN, Vec(x - ColumnRadius, y - ColumnRadius, Floor),
                            Vec(x + ColumnRadius, y + ColumnRadius, ColumnTop), ColumnRadius, 0});
}

/// The five control points of a half circle in the y/z plane from `start` to `end` on the springline, as two
/// quadratic quarters.
std::vector<Vec> archCurve(double start, double end)
{
    const double middle = (start + end) / 2, radius = (end - start) / 2, top = Springline + radius;
    return {Vec(0, start, Springline), Vec(0, start, top), Vec(0, middle, top), Vec(0, end, top),
            Vec(0, end, Springline)};
}

/// The arch between two piers of a row: its curved underside and the flat walls above it on both sides.
void addArch(Hall& hall, double x, double start, double end)
{
    const std::vector<Vec> curve = archCurve(start, end);
    // The underside: the curve swept across the band's thickness, facing the curve's centre.
    Surface under = patch(MARBLE, 5, 3, 24, 4);
    const Vec inward[] = {Vec(0, 1, 0), Vec(0, 1, -1), Vec(0, 0, -1), Vec(0, -1, -1), Vec(0, -1, 0)};
    for (int row = 0; row < 3; ++row)
    {
        const double across = x - BandHalf + BandHalf * row;
        for (int i = 0; i < 5; ++i)
        {
            const Vec position(across, curve[i].Y, curve[i].Z);
            under.grid.push_back({position, Vec(inward[i]).normalize(), i / 4.0 * 1.5, across * TextureScale});
        }
    }
    hall.surfaces.push_back(std::move(under));

    for (const double side : {-1.0, 1.0})
    {
        Surface wall = patch(WALL, 5, 3, 24, 12);
        const double planeX = x + side * BandHalf;
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 5; ++i)
            {
                const double z = curve[i].Z + (Ceiling - curve[i].Z) * row / 2;
                const Vec position(planeX, curve[i].Y, z);
                wall.grid.push_back({position, Vec(side, 0, 0), curve[i].Y * TextureScale, -z * TextureScale});
            }
        hall.surfaces.push_back(std::move(wall));
    }
    hall.casters.push_back({Caster::ARCH, Vec(x - BandHalf, start, Springline), Vec(x + BandHalf, end, Ceiling),
                            (end - start) / 2, Springline});
}

void addStairs(Hall& hall)
{
    const Vec across(East - West, 0, 0);
    for (int step = 0; step < StepCount; ++step)
    {
        const double y = StairsStart + StepRun * step, low = Floor + StepRise * step, high = low + StepRise;
        addRectangle(hall, STEP, Vec(East, y, high), -across, Vec(0, 0, -StepRise));
        const double depth = step + 1 < StepCount ? StepRun : North - y;
        addRectangle(hall, step + 1 < StepCount ? STEP : FLOOR, Vec(West, y, high), across, Vec(0, depth, 0));
        hall.casters.push_back({Caster::BOX, Vec(West, y, Floor), Vec(East, North, high), 0, 0});
    }
}

} // namespace

Hall buildHall()
{
    Hall hall;
    hall.textures = {"textures/keldrith/floor",  "textures/keldrith/wall", "textures/keldrith/ceiling",
                     "textures/keldrith/marble", "textures/keldrith/step", "textures/keldrith/lamp",
                     "textures/keldrith/glow"};

    // Floor, ceiling and the four walls, all facing into the hall.
    addRectangle(hall, FLOOR, Vec(West, South, Floor), Vec(East - West, 0, 0), Vec(0, StairsStart - South, 0));
    addRectangle(hall, CEILING, Vec(West, South, Ceiling), Vec(0, North - South, 0), Vec(East - West, 0, 0));
    addRectangle(hall, WALL, Vec(West, North, Ceiling), Vec(0, South - North, 0), Vec(0, 0, Floor - Ceiling));
    addRectangle(hall, WALL, Vec(East, South, Ceiling), Vec(0, North - South, 0), Vec(0, 0, Floor - Ceiling));
    addRectangle(hall, WALL, Vec(West, South, Ceiling), Vec(East - West, 0, 0), Vec(0, 0, Floor - Ceiling));
    const double terrace = Floor + StepRise * StepCount;
    addRectangle(hall, WALL, Vec(East, North, Ceiling), Vec(West - East, 0, 0), Vec(0, 0, terrace - Ceiling));
    addStairs(hall);

    // Two rows of columns, each carrying a pier up to the ceiling, with arches from pier to pier.
    for (const double x : ColumnRows)
    {
        for (int k = 0; k < 5; ++k)
        {
            const double y = 1057 + 256 * k;
            addColumn(hall, x, y);
            const Vec low(x - PierHalf, y - PierHalf, ColumnTop), high(x + PierHalf, y + PierHalf, Ceiling);
            addBox(hall, MARBLE, low, high, 1 | 2 | 4 | 8 | 16);
            hall.casters.push_back({Caster::BOX, low, high, 0, 0});
            if (k > 0)
                addArch(hall, x, y - 256 + PierHalf, y - PierHalf);
        }
    }

    // A glowing panel above the terrace, drawn by its shader, and a lamp at every light.
    addRectangle(hall, GLOW, Vec(1364, North - 0.5, 448), Vec(-128, 0, 0), Vec(0, 0, -192), false);
    hall.lights = {
        {Vec(1300, 1000, 440), Vec(1.0, 0.86, 0.66) * 1.5, 330},
        {Vec(1300, 1450, 440), Vec(1.0, 0.86, 0.66) * 1.5, 330},
        {Vec(1300, 1900, 440), Vec(1.0, 0.86, 0.66) * 1.5, 330},
        {Vec(940, 1185, 300), Vec(1.0, 0.7, 0.45) * 0.8, 220},
        {Vec(940, 1697, 300), Vec(1.0, 0.7, 0.45) * 0.8, 220},
        {Vec(1660, 1185, 300), Vec(1.0, 0.7, 0.45) * 0.8, 220},
        {Vec(1660, 1697, 300), Vec(1.0, 0.7, 0.45) * 0.8, 220},
        {Vec(1300, 2390, 380), Vec(0.55, 0.7, 1.0) * 1.3, 300},
    };
    std::string entities = "{\n\"classname\" \"worldspawn\"\n\"message\" \"The hall of columns\"\n}\n"
                           "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"1300 1249 144\"\n"
                           "\"angle\" \"90\"\n}\n";
    for (const Light& light : hall.lights)
    {
        const Vec& p = light.position;
        addBox(hall, LAMP, p - Vec(6, 6, 6), p + Vec(6, 6, 6), 63, false);
        entities += "{\n\"classname\" \"light\"\n\"origin\" \"" + std::to_string(int(p.X)) + " " +
                    std::to_string(int(p.Y)) + " " + std::to_string(int(p.Z)) + "\"\n\"light\" \"" +
                    std::to_string(int(light.reach)) + "\"\n}\n";
    }
    hall.entities = std::move(entities);
    return hall;
}

} // namespace level
