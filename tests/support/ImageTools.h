#pragma once

#include "TempDirectory.h"
#include "kel/core/types.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Outside judges for the image formats: Pillow, ImageMagick and netpbm write the pictures the readers must read
// and read the files the writers wrote. Each judge hands its pixels over as a PAM file.
namespace kel::test
{

/// 8-bit RGBA pixels, rows from the top.
struct SPicture
{
    u32 width = 0;
    u32 height = 0;
    std::vector<u8> rgba;

    const u8* at(u32 x, u32 y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

/// The file `name` in a temporary directory.
inline std::string fileIn(const TempDirectory& directory, const std::string& name)
{
    return (directory.path() / name).string();
}

/// Runs a shell command with its output dropped; true when it exits with 0.
inline bool runQuietly(const std::string& command) { return run("(" + command + ") >/dev/null 2>&1"); }

/// A Python that has Pillow, or an empty text.
inline const std::string& pillowPython()
{
    static const std::string python = []
    {
        for (const char* candidate : {"python3", "/usr/bin/python3"})
            if (runQuietly(std::string(candidate) + " -c 'import PIL'"))
                return std::string(candidate);
        return std::string();
    }();
    return python;
}

inline bool hasImageMagick() { return haveTool("convert"); }

inline std::vector<u8> readBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& file, std::span<const u8> bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// Writes a picture as an RGBA PAM file, which ImageMagick and netpbm read.
inline void writePam(const std::string& file, const SPicture& picture)
{
    const std::string header = "P7\nWIDTH " + std::to_string(picture.width) + "\nHEIGHT " +
                               std::to_string(picture.height) + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<u8> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), picture.rgba.begin(), picture.rgba.end());
    writeBytes(file, bytes);
}

/// Reads a PAM file of depth 1 to 4 (grey, grey and alpha, RGB, RGBA) into RGBA; samples above 8 bits keep
/// their high byte, smaller ones are scaled to 255.
inline std::optional<SPicture> readPam(const std::string& file)
{
    const std::vector<u8> bytes = readBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    const size_t end = text.find("ENDHDR\n");
    if (text.rfind("P7\n", 0) != 0 || end == std::string::npos)
        return std::nullopt;
    auto field = [&](const std::string& name) -> u32
    {
        const size_t at = text.find("\n" + name + " ");
        return at < end ? u32(std::stoul(text.substr(at + name.size() + 2))) : 0;
    };
    SPicture picture;
    picture.width = field("WIDTH");
    picture.height = field("HEIGHT");
    const u32 depth = field("DEPTH"), maxval = field("MAXVAL"), sampleBytes = maxval > 255 ? 2 : 1;
    const size_t start = end + 7, count = size_t(picture.width) * picture.height;
    if (depth < 1 || depth > 4 || maxval == 0 || bytes.size() < start + count * depth * sampleBytes)
        return std::nullopt;
    picture.rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i)
    {
        u8 s[4];
        for (u32 k = 0; k < depth; ++k)
        {
            const u32 sample = bytes[start + (i * depth + k) * sampleBytes];
            s[k] = u8(maxval < 255 ? sample * 255 / maxval : sample);
        }
        u8* p = picture.rgba.data() + i * 4;
        const bool grey = depth <= 2;
        p[0] = s[0];
        p[1] = grey ? s[0] : s[1];
        p[2] = grey ? s[0] : s[2];
        p[3] = depth == 2 ? s[1] : depth == 4 ? s[3] : 255;
    }
    return picture;
}

/// What Pillow reads of a file, converted to RGBA.
inline std::optional<SPicture> decodeWithPillow(const std::string& file, const std::string& pam)
{
    const std::string script = "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGBA'); "
                               "open(sys.argv[2], 'wb').write(b'P7\\nWIDTH %d\\nHEIGHT %d\\nDEPTH 4\\nMAXVAL 255\\n"
                               "TUPLTYPE RGB_ALPHA\\nENDHDR\\n' % im.size + im.tobytes())";
    if (pillowPython().empty() || !runQuietly(pillowPython() + " -c \"" + script + "\" '" + file + "' '" + pam + "'"))
        return std::nullopt;
    return readPam(pam);
}

/// What ImageMagick reads of a file's first picture, turned as the file's orientation says.
inline std::optional<SPicture> decodeWithImageMagick(const std::string& file, const std::string& pam)
{
    if (!runQuietly("convert '" + file + "[0]' -auto-orient -colorspace sRGB -depth 8 pam:'" + pam + "'"))
        return std::nullopt;
    return readPam(pam);
}

/// What a netpbm decoder (`pcxtoppm`, `sgitopnm`, ...) reads of a file.
inline std::optional<SPicture> decodeWithNetpbm(const std::string& decoder, const std::string& file,
                                                const std::string& pam)
{
    if (!runQuietly(decoder + " '" + file + "' | pamtopam > '" + pam + "'"))
        return std::nullopt;
    return readPam(pam);
}

} // namespace kel::test
