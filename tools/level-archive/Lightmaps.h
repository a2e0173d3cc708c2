#pragma once

#include "Hall.h"

#include <array>
#include <cstdint>
#include <vector>

namespace level
{

constexpr int LightmapSide = 128;
using LightmapPage = std::array<std::uint8_t, LightmapSide * LightmapSide * 3>;

/// Where a surface's block lies: its page and the block's upper left corner. The block has one luxel of border
/// around the surface's own, so that filtering at its edges takes no colour of a neighbour.
struct LightmapPlace
{
    int page = -1; ///< -1: the surface has no lightmap
    int x = 0, y = 0;
};

struct Lightmaps
{
    std::vector<LightmapPage> pages;
    std::vector<LightmapPlace> places; ///< one per surface of the hall
};

/// A point of a surface and its normal; `s` runs across the grid's columns and `t` down its rows, both 0 to 1.
void surfacePoint(const Surface& surface, double s, double t, Vec& position, Vec& normal);

/// Packs the lit surfaces' blocks into pages and bakes the hall's lights into them, shadows included. Values
/// are stored a quarter as bright, as the level's lightmap material brightens them four times.
Lightmaps bakeLightmaps(const Hall& hall);

} // namespace level
