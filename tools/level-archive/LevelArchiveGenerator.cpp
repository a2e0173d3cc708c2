// Writes the level archive that the viewer opens: a vaulted hall with columns, arches and stairs, its pictures,
// baked lightmaps, a shader script and entities, as a deflated zip.
//
//     level_archive_generator <archive to write>

#include "Hall.h"
#include "LevelFile.h"
#include "Lightmaps.h"
#include "Pictures.h"
#include "ZipArchive.h"

#include <cstdio>
#include <string>

namespace
{

// The name above the braces has to match the GLOW entry of the hall's texture list, since a face
// finds its shader by that name. The two stages draw glowbase.jpg and then add glow.tga on top, so
// main has to store both pictures under exactly these paths.
const char ShaderScript[] = "// The glowing panel above the terrace.\n"
                            "textures/keldrith/glow\n"
                            "{\n"
                            "\tsurfaceparm nolightmap\n"
                            "\t{\n"
                            "\t\tmap textures/keldrith/glowbase.jpg\n"
                            "\t\trgbGen identity\n"
                            "\t}\n"
                            "\t{\n"
                            "\t\tmap textures/keldrith/glow.tga\n"
                            "\t\tblendfunc GL_ONE GL_ONE\n"
                            "\t\trgbGen wave sin 0.6 0.4 0 0.3\n"
                            "\t\ttcMod rotate 20\n"
                            "\t}\n"
                            "}\n";

// The length comes from the string, so the closing zero of a literal does not end up in the
// archive.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <archive to write>\n", argv[0]);
        return 2;
    }
    using namespace level;
    const Hall hall = buildHall();
    // Surfaces and lightmap places are matched by index alone, so baking and writing must see the
    // same hall with its surfaces in the same order.
    const Lightmaps lightmaps = bakeLightmaps(hall);

    ZipArchive archive;
    archive.add("maps/20kdm2.bsp", writeLevelFile(hall, lightmaps));
    archive.add("scripts/keldrith.shader", bytesOf(ShaderScript));
    // The hall's texture names carry no extension, while the paths here do; apart from that they
    // must agree.
    archive.add("textures/keldrith/floor.jpg", encodeJPEG(floorStones()));
    archive.add("textures/keldrith/wall.jpg", encodeJPEG(brickWall()));
    archive.add("textures/keldrith/ceiling.jpg", encodeJPEG(woodenCeiling()));
    archive.add("textures/keldrith/step.jpg", encodeJPEG(stepStone()));
    archive.add("textures/keldrith/glowbase.jpg", encodeJPEG(glowBase()));
    archive.add("textures/keldrith/marble.tga", encodeTGA(marble()));
    archive.add("textures/keldrith/lamp.tga", encodeTGA(lampGlass()));
    archive.add("textures/keldrith/glow.tga", encodeTGA(glowRings()));
    const std::vector<std::uint8_t> bytes = archive.finish();

    std::FILE* file = std::fopen(argv[1], "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes before the test of written, so a short write still releases the file. Closing
    // also flushes buffered bytes and can fail by itself, which counts as a failed write.
    if (!file || std::fclose(file) != 0 || !written)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    std::printf("%s: %zu surfaces, %zu lightmaps, %zu bytes\n", argv[1], hall.surfaces.size(), lightmaps.pages.size(),
                bytes.size());
    return 0;
}
