/*
 * Computes the light that falls on each lit surface and stores it in shared lightmap pages.
 * Packing comes first and gives every lit surface a bordered block on a page. Each luxel's centre
 * is then turned into a point and normal on the surface, lit by the ambient light plus the lights
 * it can see, and written as three bytes. Visibility is a segment test against the hall's casters,
 * which are simple solids kept apart from the drawn surfaces.
 */
#include "Lightmaps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace level
{

namespace
{

/// The quadratic Bernstein weights at t.
std::array<double, 3> bernstein(double t) { return {(1 - t) * (1 - t), 2 * t * (1 - t), t * t}; }

/// Which of `count` sub-patches holds `s`, and where inside it.
std::pair<int, double> subPatch(double s, int count)
{
    const double scaled = std::clamp(s, 0.0, 1.0) * count;
    // The limit keeps s = 1 in the last sub-patch: with 4 of them it gives index 3 and position 1,
    // while s = 0.6 gives index 2 and position 0.4.
    const int index = std::min(static_cast<int>(scaled), count - 1);
    return {index, scaled - index};
}

// Clips the segment against the box one axis at a time. On success, enter and leave are the
// fractions of way between which it is inside; after a failure they hold unfinished values.
bool segmentHitsBox(const Vec& from, const Vec& way, const Vec& low, const Vec& high, double& enter, double& leave)
{
    enter = 0;
    leave = 1;
    const double start[] = {from.X, from.Y, from.Z}, step[] = {way.X, way.Y, way.Z};
    const double lows[] = {low.X, low.Y, low.Z}, highs[] = {high.X, high.Y, high.Z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A segment parallel to this pair of faces cannot cross them, and dividing by its step
        // would be meaningless. It only has to start between them.
        if (std::abs(step[axis]) < 1e-12)
        {
            if (start[axis] < lows[axis] || start[axis] > highs[axis])
                return false;
            continue;
        }
        double a = (lows[axis] - start[axis]) / step[axis], b = (highs[axis] - start[axis]) / step[axis];
        // A negative step reaches the high face first.
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave)
            return false;
    }
    return true;
}

/// The quadratic arcs of the surfaces bulge up to 6% beyond the circle; the carved part is widened by as much,
/// so that the underside of an arch does not lie inside its own caster.
constexpr double ArchCarving = 1.07;

// Expects a point already inside the caster's box and tells whether it lies in the solid wall,
// outside the widened half disc. For a radius of 96 the opening reaches 102.72 from the centre, so
// a point 100 above the springline at the middle is open and one at 110 is solid.
bool insideArch(const Caster& arch, const Vec& p)
{
    const double middle = (arch.low.Y + arch.high.Y) / 2, radius = arch.radius * ArchCarving;
    const double dy = p.Y - middle, dz = p.Z - arch.springline;
    return dy * dy + dz * dz > radius * radius;
}

bool blocks(const Caster& caster, const Vec& from, const Vec& way)
{
    double enter, leave;
    if (!segmentHitsBox(from, way, caster.low, caster.high, enter, leave))
        return false;
    switch (caster.kind)
    {
    case Caster::BOX:
        return true;
    case Caster::COLUMN:
    {
        const double cx = (caster.low.X + caster.high.X) / 2, cy = (caster.low.Y + caster.high.Y) / 2;
        const double ox = from.X - cx, oy = from.Y - cy;
        // Coefficients of the quadratic for where the segment, seen from above, crosses the
        // column's circle; c is negative when it starts inside.
        const double a = way.X * way.X + way.Y * way.Y, b = 2 * (ox * way.X + oy * way.Y),
                     c = ox * ox + oy * oy - caster.radius * caster.radius;
        const double discriminant = b * b - 4 * a * c;
        // An upright segment never crosses the circle, so its starting point decides. A negative
        // discriminant means a miss, and c is then positive.
        if (a < 1e-12 || discriminant < 0)
            return c < 0;
        const double root = std::sqrt(discriminant);
        // The box test has already limited enter and leave to the column's height, so overlapping
        // them with the circle's range also accounts for its top and bottom.
        const double t0 = std::max((-b - root) / (2 * a), enter), t1 = std::min((-b + root) / (2 * a), leave);
        return t0 <= t1;
    }
    case Caster::ARCH:
        // The stretch inside the box is tested at the middles of 16 equal parts, and one point in
        // the wall is enough to block the light.
        for (int i = 0; i < 16; ++i)
            if (insideArch(caster, from + way * (enter + (leave - enter) * (i + 0.5) / 16)))
                return true;
        return false;
    }
    return false;
}

Vec lightAt(const Hall& hall, const Vec& position, const Vec& normal)
{
    Vec sum = hall.ambient;
    // Shadow rays start a little off the surface, so that they do not hit what they start on.
    const Vec from = position + normal * 2.0;
    for (const Light& light : hall.lights)
    {
        // Left at full length, so that fractions from 0 to 1 end at the light and casters behind
        // it throw no shadow.
        const Vec way = light.position - from;
        const double distance = way.getLength();
        const double facing = normal.dotProduct(way) / distance;
        // Lights behind the surface add nothing. At six times the reach the falloff is down to
        // 1/37, so farther lights are dropped before the costly shadow test.
        if (facing <= 0 || distance > 6 * light.reach)
            continue;
        // The lamp boxes drawn around the lights are not among the casters; if they were, each
        // would shut in its own light.
        if (std::any_of(hall.casters.begin(), hall.casters.end(),
                        [&](const Caster& caster) { return blocks(caster, from, way); }))
            continue;
        // The factor is 1 at the light itself and one half at a distance equal to its reach.
        const double falloff = light.reach * light.reach / (light.reach * light.reach + distance * distance);
        sum += light.colour * (facing * falloff);
    }
    return sum;
}

/// Shelf packing, tallest blocks first, a new page when a block fits nowhere.
std::vector<LightmapPlace> pack(const Hall& hall, int& pageCount)
{
    // Unlit surfaces keep the default place, which bakeLightmaps recognises by its negative page.
    std::vector<LightmapPlace> places(hall.surfaces.size());
    std::vector<size_t> order(hall.surfaces.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal heights stay in surface order, which keeps the layout repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return hall.surfaces[a].luxelsDown > hall.surfaces[b].luxelsDown; });
    pageCount = 0;
    int x = LightmapSide, y = 0, shelf = 0;
    for (const size_t index : order)
    {
        const Surface& surface = hall.surfaces[index];
        if (!surface.lit)
            continue;
        // One luxel of border on each side. The bordered block has to fit within LightmapSide both
        // ways, as a new page offers no more room than that.
        const int width = surface.luxelsAcross + 2, height = surface.luxelsDown + 2;
        if (x + width > LightmapSide)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (pageCount == 0 || y + height > LightmapSide)
        {
            ++pageCount;
            x = y = shelf = 0;
        }
        places[index] = {pageCount - 1, x, y};
        x += width;
        shelf = std::max(shelf, height);
    }
    return places;
}

// Brightness 1 is stored as 64, which leaves room for values up to almost 4 before they are cut
// off at 255.
std::uint8_t toByte(double value) { return static_cast<std::uint8_t>(std::clamp(value * 64.0 + 0.5, 0.0, 255.0)); }

} // namespace

// Here s and t follow the grid as the hall stores it, before the level file mirrors any columns.
void surfacePoint(const Surface& surface, double s, double t, Vec& position, Vec& normal)
{
    const auto at = [&](int column, int row) -> const SurfaceVertex&
    { return surface.grid[row * surface.width + column]; };
    position = normal = Vec(0, 0, 0);
    if (!surface.curved)
    {
        const double weights[] = {(1 - s) * (1 - t), s * (1 - t), (1 - s) * t, s * t};
        for (int i = 0; i < 4; ++i)
        {
            position += at(i % 2, i / 2).position * weights[i];
            normal += at(i % 2, i / 2).normal * weights[i];
        }
        normal.normalize();
        return;
    }
    // Neighbouring sub-patches share a line of control points, so 9 columns make 4 of them. For s
    // = 0.3 this is sub-patch 1 at u = 0.2, using columns 2 to 4.
    const auto [column, u] = subPatch(s, (surface.width - 1) / 2);
    const auto [row, v] = subPatch(t, (surface.height - 1) / 2);
    const auto across = bernstein(u), down = bernstein(v);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            const SurfaceVertex& control = at(2 * column + i, 2 * row + j);
            position += control.position * (across[i] * down[j]);
            normal += control.normal * (across[i] * down[j]);
        }
    normal.normalize();
}

Lightmaps bakeLightmaps(const Hall& hall)
{
    Lightmaps result;
    int pageCount = 0;
    result.places = pack(hall, pageCount);
    result.pages.assign(pageCount, LightmapPage{});
    for (size_t index = 0; index < hall.surfaces.size(); ++index)
    {
        const Surface& surface = hall.surfaces[index];
        const LightmapPlace& place = result.places[index];
        if (place.page < 0)
            continue;
        const int across = surface.luxelsAcross, down = surface.luxelsDown;
        std::vector<Vec> luxels(across * down);
        for (int j = 0; j < down; ++j)
            for (int i = 0; i < across; ++i)
            {
                Vec position, normal;
                // Luxels are sampled at their centres; four across lie at 0.125, 0.375, 0.625 and
                // 0.875.
                surfacePoint(surface, (i + 0.5) / across, (j + 0.5) / down, position, normal);
                luxels[j * across + i] = lightAt(hall, position, normal);
            }
        // The border repeats the nearest luxel of the block.
        LightmapPage& page = result.pages[place.page];
        // Running from -1 up to and including down covers the two extra rows and columns that pack
        // reserved. Without them, filtering at the block's edge would mix in light from its
        // neighbours.
        for (int j = -1; j <= down; ++j)
            for (int i = -1; i <= across; ++i)
            {
                const Vec& light = luxels[std::clamp(j, 0, down - 1) * across + std::clamp(i, 0, across - 1)];
                // The border's first corner, i = j = -1, lands exactly on the block's place; the
                // factor 3 is for the bytes of a pixel.
                std::uint8_t* pixel = &page[((place.y + 1 + j) * LightmapSide + place.x + 1 + i) * 3];
                pixel[0] = toByte(light.X);
                pixel[1] = toByte(light.Y);
                pixel[2] = toByte(light.Z);
            }
    }
    return result;
}

} // namespace level
