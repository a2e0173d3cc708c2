/*
 * Draws small textures pixel by pixel and encodes finished pictures as JPEG or Targa bytes. A
 * picture function hands paint a lambda that computes a colour in doubles from x and y; paint runs
 * it over the grid and rounds the result to bytes. Randomness comes from one chain, hash to unit
 * to noise to fractal, which depends on coordinates and seed alone, so no state is shared and
 * pixels could be computed in any order. Seamless edges rest on matching numbers: the size passed
 * to fractal must be the picture's own, and its cells must divide it evenly.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace level
{

namespace
{

// Channels run nominally from 0 to 1 but may go beyond while a shade is computed, as only paint
// clamps them.
struct Colour
{
    double r, g, b;
    Colour operator*(double f) const { return {r * f, g * f, b * f}; }
    Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
};

Colour mix(const Colour& a, const Colour& b, double t) { return a * (1 - t) + b * t; }

// Unsigned arithmetic wraps on overflow by definition, so the casts keep negative coordinates and
// large products well defined. The shifts carry high bits back down, since multiplication spreads
// changes only upwards.
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    std::uint32_t h =
        seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    return h ^ (h >> 16);
}

double unit(std::int32_t x, std::int32_t y, std::uint32_t seed) { return hash(x, y, seed) / 4294967296.0; }

/// Value noise on a lattice that repeats every `period` cells, so that the picture tiles.
double noise(double x, double y, int period, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    // C++ remainders keep the sign of the dividend, hence the second step: with 8 cells, -1
    // becomes 7 and 8 becomes 0. The last cell thus blends towards the first, which closes the
    // seam.
    const auto wrap = [period](int v) { return ((v % period) + period) % period; };
    // The slope is zero at both ends, so neighbouring cells meet without a crease along the
    // lattice lines.
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = unit(wrap(x0), wrap(y0), seed), b = unit(wrap(x0 + 1), wrap(y0), seed);
    const double c = unit(wrap(x0), wrap(y0 + 1), seed), d = unit(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

/// Fractal noise from 0 to 1 over a picture of `size` pixels whose coarsest lattice has `period` cells.
double fractal(int px, int py, int size, int period, int octaves, std::uint32_t seed)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int octave = 0; octave < octaves; ++octave)
    {
        // Cells double with each octave while the amplitude halves: 256 pixels, period 8 and 5
        // octaves go from 8 cells of 32 pixels to 128 cells of 2. The weights then add up to
        // 0.96875, and dividing by that total restores the full range.
        const int cells = period << octave;
        sum += amplitude * noise(double(px) * cells / size, double(py) * cells / size, cells, seed + octave);
        total += amplitude;
        amplitude *= 0.5;
    }
    return sum / total;
}

template <class Shade>
Picture paint(int width, int height, Shade shade)
{
    Picture picture{width, height, std::vector<std::uint8_t>(size_t(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Colour c = shade(x, y);
            std::uint8_t* pixel = &picture.rgb[(size_t(y) * width + x) * 3];
            const double channels[] = {c.r, c.g, c.b};
            // Adding 0.5 rounds to nearest, and clamping before the cast makes overbright channels
            // saturate: 1.0 gives 255.5 and is stored as 255.
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<std::uint8_t>(std::clamp(channels[i] * 255 + 0.5, 0.0, 255.0));
        }
    return picture;
}

/// Distance to the nearest joint of a grid of `cellWidth` x `cellHeight` cells, rows shifted by `shift`.
struct Cell
{
    int column, row;
    double edge; ///< pixels to the nearest joint
};

// Expects x and y of at least 0, as division and remainder truncate towards zero. Odd rows are
// shifted, so the column may run one past the last: for bricks 64 wide shifted by 32, x = 255
// gives 287 / 64 = 4. Callers take the column modulo the count, which makes that half brick match
// column 0 at the left edge.
Cell cellAt(int x, int y, int cellWidth, int cellHeight, int shift)
{
    const int row = y / cellHeight;
    const int shifted = x + (row % 2) * shift;
    const int column = shifted / cellWidth;
    const int inX = shifted % cellWidth, inY = y % cellHeight;
    const double edge = std::min({inX + 0.5, cellWidth - inX - 0.5, inY + 0.5, cellHeight - inY - 0.5});
    return {column, row, edge};
}

} // namespace

Picture floorStones()
{
    return paint(256, 256,
                 [](int x, int y)
                 {
                     const Cell cell = cellAt(x, y, 128, 128, 0);
                     const double tint = 0.82 + 0.3 * unit(cell.column % 2, cell.row % 2, 11);
                     const double grain = fractal(x, y, 256, 8, 5, 12);
                     const double speckle = unit(x, y, 13) * 0.06;
                     Colour stone = Colour{0.58, 0.54, 0.48} * (tint * (0.78 + 0.4 * grain) + speckle);
                     // Worn, slightly rounded edges fall off into dark grout.
                     const double bevel = std::clamp((cell.edge - 2.0) / 7.0, 0.0, 1.0);
                     // The joint keeps 35% of the stone's colour, so its grain shows through.
                     // Stone takes over from there and is full from 9 pixels inwards.
                     return mix(Colour{0.16, 0.15, 0.14}, stone, 0.35 + 0.65 * bevel * (cell.edge > 2.0));
                 });
}

Picture brickWall()
{
    return paint(
        256, 256,
        [](int x, int y)
        {
            const Cell cell = cellAt(x, y, 64, 32, 32);
            const double tint = unit(cell.column % 4, cell.row % 8, 21);
            const double grain = fractal(x, y, 256, 16, 4, 22);
            const Colour brick = mix(Colour{0.66, 0.40, 0.28}, Colour{0.55, 0.47, 0.36}, tint) * (0.8 + 0.35 * grain);
            const Colour mortar = Colour{0.72, 0.69, 0.62} * (0.8 + 0.3 * fractal(x, y, 256, 32, 2, 23));
            // Pixels at 0.5 and 1.5 from the joint are pure mortar, 2.5 is an even blend and 3.5
            // is pure brick.
            return mix(mortar, brick, std::clamp((cell.edge - 1.5) / 2.0, 0.0, 1.0));
        });
}

Picture woodenCeiling()
{
    return paint(256, 256,
                 [](int x, int y)
                 {
                     const int plank = x / 32;
                     const double inPlank = x % 32 + 0.5;
                     // Adding the plank's number to the seed gives each plank its own grain, so
                     // the rings break off at the joints.
                     const double rings = std::sin(inPlank * 0.55 + 9 * fractal(x, y, 256, 4, 3, 31 + plank));
                     const double tint = 0.85 + 0.3 * unit(plank, 0, 32);
                     const Colour wood = Colour{0.46, 0.29, 0.16} * (tint * (0.78 + 0.16 * rings));
                     // Pixel centres lie at 0.5 to 31.5, so only the outermost pixel on either
                     // side is below 1.2; two planks meet in a dark line two pixels wide.
                     const double gap = std::min(inPlank, 32 - inPlank);
                     return wood * (gap < 1.2 ? 0.35 : 1.0);
                 });
}

Picture marble()
{
    return paint(256, 256,
                 [](int x, int y)
                 {
                     const double turbulence = fractal(x, y, 256, 4, 6, 41);
                     // The phase makes whole turns over the picture, two across and one down, so
                     // the veins meet at the edges; the repeating turbulence only bends them.
                     const double phase = 2 * M_PI * (2.0 * x / 256 + 1.0 * y / 256) + 7 * turbulence;
                     // The low exponent confines grey to thin lines where the sine crosses zero: a
                     // sine of 0.1 already gives about 0.45.
                     const double vein = std::pow(std::abs(std::sin(phase)), 0.35);
                     const Colour white{0.93, 0.91, 0.86}, grey{0.52, 0.50, 0.50};
                     return mix(grey, white, vein) * (0.92 + 0.1 * fractal(x, y, 256, 32, 2, 42));
                 });
}

Picture stepStone()
{
    return paint(256, 256,
                 [](int x, int y)
                 {
                     const double grain = fractal(x, y, 256, 8, 5, 51);
                     return Colour{0.64, 0.61, 0.56} * (0.8 + 0.35 * grain + 0.05 * unit(x, y, 52));
                 });
}

Picture lampGlass()
{
    return paint(64, 64,
                 [](int x, int y)
                 {
                     const double dx = (x - 31.5) / 32, dy = (y - 31.5) / 32;
                     // Distances beyond 1, as in the corners, are cut off so that the glow ends at
                     // 0 and mix stays between its two colours.
                     const double glow = 1 - std::min(1.0, std::sqrt(dx * dx + dy * dy));
                     return mix(Colour{0.95, 0.7, 0.35}, Colour{1.0, 0.97, 0.86}, glow);
                 });
}

Picture glowRings()
{
    return paint(128, 128,
                 [](int x, int y)
                 {
                     const double dx = x - 63.5, dy = y - 63.5, r = std::sqrt(dx * dx + dy * dy);
                     const double rings = std::pow(0.5 + 0.5 * std::cos(r * 0.4), 6);
                     // A whole number of spokes hides the jump of atan2 from pi to -pi. The high
                     // power narrows the cosine's peaks into rays.
                     const double spokes = std::pow(0.5 + 0.5 * std::cos(std::atan2(dy, dx) * 8), 12);
                     // Brightness falls to almost nothing at the border, so repeated copies join
                     // in black.
                     const double fade = std::clamp(1 - r / 64, 0.0, 1.0);
                     return Colour{0.25, 0.8, 1.0} * ((rings + 0.5 * spokes) * fade);
                 });
}

Picture glowBase()
{
    return paint(128, 128,
                 [](int x, int y) {
                     return Colour{0.10, 0.13, 0.2} * (0.7 + 0.6 * fractal(x, y, 128, 8, 4, 71));
                 });
}

std::vector<std::uint8_t> encodeJPEG(const Picture& picture, int quality)
{
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, so the calls below have no failure
    // result to check.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the memory and enlarges it as needed; it stays the
    // caller's to free, as destroying the compressor leaves it alone.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = picture.width;
    compressor.image_height = picture.height;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and reset the quality, so this call belongs
    // between the two.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[size_t(compressor.next_scanline) * picture.width * 3]);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    // Buffer and size are final only once jpeg_finish_compress has flushed the output.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&compressor);
    std::free(buffer);
    return bytes;
}

std::vector<std::uint8_t> encodeTGA(const Picture& picture)
{
    // The descriptor in byte 17 stays 0, which puts the origin at the bottom left; hence the rows
    // below run upwards. Sizes are little-endian 16-bit, so a width of 256 is stored as 0, 1.
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = picture.width & 0xFF;
    bytes[13] = picture.width >> 8;
    bytes[14] = picture.height & 0xFF;
    bytes[15] = picture.height >> 8;
    bytes[16] = 24;
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x)
        {
            const std::uint8_t* pixel = &picture.rgb[(size_t(y) * picture.width + x) * 3];
            // Targa stores blue first.
            bytes.insert(bytes.end(), {pixel[2], pixel[1], pixel[0]});
        }
    return bytes;
}

} // namespace level
