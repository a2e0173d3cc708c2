#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace level
{

/// An RGB picture, row by row from the top.
struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

/// The hall's pictures, drawn from noise with fixed seeds, so that every build writes the same bytes. Each is
/// seamless, as the level repeats it.
Picture floorStones();
Picture brickWall();
Picture woodenCeiling();
Picture marble();
Picture stepStone();
Picture lampGlass();
Picture glowRings();
Picture glowBase();

std::vector<std::uint8_t> encodeJPEG(const Picture& picture, int quality = 90);
/// An uncompressed 24-bit Targa file, stored from the bottom row up.
std::vector<std::uint8_t> encodeTGA(const Picture& picture);

} // namespace level
