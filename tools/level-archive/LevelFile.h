#pragma once

#include "Hall.h"
#include "Lightmaps.h"

#include <cstdint>
#include <vector>

namespace level
{

/// The hall as a level file of version 46: entities, textures, one world model, vertices, mesh vertices, faces
/// and lightmaps, all little-endian. Polygons run clockwise seen from their front, as the format has them.
std::vector<std::uint8_t> writeLevelFile(const Hall& hall, const Lightmaps& lightmaps);

} // namespace level
