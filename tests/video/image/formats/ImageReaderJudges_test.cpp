// Pictures of odd sizes written by Pillow, ImageMagick and netpbm in each variant the readers take: every
// pixel must be what the writing tool itself reads back.
#include "CapturingLogger.h"
#include "ImageTools.h"
#include "MemoryFiles.h"
#include "kel/core/RefPtr.h"
#include "video/image/formats/ImageFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kel::video
{
namespace
{

using test::SPicture;

// Both toolPresent and writeAndJudge switch on this value and let NETPBM fall to their default
// branch, so a further tool added here without its own case would be run as a netpbm shell line.
enum class ETool
{
    // Takes the source as raw RGBA bytes through a Python one-liner; the variant's command is the
    // last statement of that script.
    PILLOW,
    // Takes the source as a PAM file; the format prefix that ends the command, such as "bmp3:",
    // settles what is written.
    IMAGEMAGICK,
    // Takes the source as a PPM, which has no alpha channel, so none of the netpbm variants below
    // asks for the ALPHA source.
    NETPBM,
};

// The sizes are odd so that rows do not end on a round number of bytes. Thirteen pixels of 24 bits
// are 39 bytes, which BMP pads to 40, and thirteen single bits leave three spare bits in their
// second byte. The 17 x 9 picture goes one column and one row past whole 8 x 8 JPEG blocks.
enum class ESource
{
    /// 13 x 7, 91 colours, opaque.
    OPAQUE,
    /// The same colours with alpha 0 to 255.
    ALPHA,
    /// 17 x 9 of gentle gradients, for lossy coding.
    SMOOTH,
};

// Sets how far a colour channel may be from the tool's value, by way of a shift and an allowed
// difference in the test. Alpha is outside this choice and has to match exactly in each mode.
enum class ECompare
{
    // No shift and no allowance: the three colour channels must be equal in all eight bits.
    EXACT,
    /// The top five bits of each channel: palette pictures and grey SGI become A1R5G5B5.
    FIVE_BITS,
    /// Samples of 16 bits, of which the readers keep the high byte while the tool rounds.
    ROUNDED,
    /// Lossy coding, decoded on different paths.
    NEAR,
};

// One row of the table below, filled by position: a new field belongs at the end with a default,
// or the existing rows would assign their values to the wrong members. The refusal test also
// builds one of these, to share the writing code.
struct SVariant
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    ETool tool;
    ESource source;
    /// Pillow: Python with `im` (RGBA) and `out`. ImageMagick: the options and the output format before the
    /// output name. netpbm: a shell line reading the PPM "{in}" and writing "{out}".
    const char* command;
    // Given to the file without its dot. It decides which readers loadWithReaders tries in its
    // first pass; the writing tools are told the format by the command instead.
    const char* extension;
    // Rows that need a decoder but no looser comparison still have to spell out EXACT, since the
    // fields are positional.
    ECompare compare = ECompare::EXACT;
    /// For netpbm pictures: the decoder that judges them.
    const char* decoder = nullptr;
    /// Pillow judges in place of the writing tool, which reads this variant its own way.
    bool pillowJudges = false;
};

// Pillow commands stand inside a double-quoted shell argument, so their Python strings use single
// quotes. ImageMagick commands must end with the format prefix and its colon, because the quoted
// output name follows without a blank. Each netpbm row names its decoder, which both the presence
// check and the judging use.
const SVariant variants[] = {
    {"BmpPillowBits", ETool::PILLOW, ESource::OPAQUE, "im.convert('1').save(out, 'BMP')", "bmp"},
    {"BmpPillowGrey", ETool::PILLOW, ESource::OPAQUE, "im.convert('L').save(out, 'BMP')", "bmp", ECompare::FIVE_BITS},
    {"BmpPillowPalette", ETool::PILLOW, ESource::OPAQUE, "im.convert('P').save(out, 'BMP')", "bmp",
     ECompare::FIVE_BITS},
    {"BmpPillowRGB", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'BMP')", "bmp"},
    {"BmpPillowRGBX", ETool::PILLOW, ESource::OPAQUE, "im.save(out, 'BMP')", "bmp"},
    {"BmpMagickPaletteV5Rle", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type palette bmp:", "bmp", ECompare::FIVE_BITS},
    {"BmpMagickPaletteV5", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type palette -compress none bmp:", "bmp",
     ECompare::FIVE_BITS},
    {"BmpMagickPalette", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type palette -compress none bmp3:", "bmp",
     ECompare::FIVE_BITS},
    {"BmpMagickRle8", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type palette -compress RLE bmp3:", "bmp",
     ECompare::FIVE_BITS},
    {"BmpMagick4Bit", ETool::IMAGEMAGICK, ESource::OPAQUE, "-colors 16 -type palette -compress none bmp3:", "bmp",
     ECompare::FIVE_BITS},
    {"BmpMagickTrueColourV5", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type truecolor bmp:", "bmp"},
    {"BmpNetpbm24", ETool::NETPBM, ESource::OPAQUE, "ppmtobmp -bpp 24 {in} > {out}", "bmp", ECompare::EXACT,
     "bmptopnm"},
    {"BmpNetpbm8", ETool::NETPBM, ESource::OPAQUE, "ppmtobmp -bpp 8 {in} > {out}", "bmp", ECompare::FIVE_BITS,
     "bmptopnm"},
    {"BmpNetpbm4", ETool::NETPBM, ESource::OPAQUE, "pnmquant 16 {in} | ppmtobmp -bpp 4 > {out}", "bmp",
     ECompare::FIVE_BITS, "bmptopnm"},
    {"BmpNetpbm1", ETool::NETPBM, ESource::OPAQUE, "ppmtopgm {in} | pgmtopbm -threshold | ppmtobmp > {out}", "bmp",
     ECompare::EXACT, "bmptopnm"},

    {"TgaPillowRGB", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'TGA')", "tga"},
    {"TgaPillowRGBTopDown", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'TGA', orientation=1)", "tga"},
    {"TgaPillowRGBA", ETool::PILLOW, ESource::ALPHA, "im.save(out, 'TGA')", "tga"},
    {"TgaPillowRGBRle", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'TGA', compression='tga_rle')",
     "tga"},
    {"TgaPillowRGBARle", ETool::PILLOW, ESource::ALPHA, "im.save(out, 'TGA', compression='tga_rle')", "tga"},
    {"TgaPillowGrey", ETool::PILLOW, ESource::OPAQUE, "im.convert('L').save(out, 'TGA')", "tga"},
    {"TgaPillowPalette", ETool::PILLOW, ESource::OPAQUE, "im.convert('P').save(out, 'TGA')", "tga",
     ECompare::FIVE_BITS},
    {"TgaMagickRGBA", ETool::IMAGEMAGICK, ESource::ALPHA, "-compress none tga:", "tga"},
    {"TgaMagickRGBARle", ETool::IMAGEMAGICK, ESource::ALPHA, "-compress RLE tga:", "tga"},
    {"TgaMagickRGB", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type truecolor -compress none tga:", "tga"},
    {"TgaMagickPalette", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type palette -compress none tga:", "tga",
     ECompare::FIVE_BITS},
    {"TgaMagickGrey", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type grayscale -compress none tga:", "tga"},
    {"TgaNetpbmPalette", ETool::NETPBM, ESource::OPAQUE, "pamtotga -norle {in} > {out}", "tga", ECompare::FIVE_BITS,
     "tgatoppm"},
    {"TgaNetpbmRGBRle", ETool::NETPBM, ESource::OPAQUE, "pamtotga -rgb {in} > {out}", "tga", ECompare::EXACT,
     "tgatoppm"},
    {"TgaNetpbmRGB", ETool::NETPBM, ESource::OPAQUE, "pamtotga -rgb -norle {in} > {out}", "tga", ECompare::EXACT,
     "tgatoppm"},
    {"TgaNetpbmGrey", ETool::NETPBM, ESource::OPAQUE, "ppmtopgm {in} | pamtotga -norle > {out}", "tga", ECompare::EXACT,
     "tgatoppm"},

    {"PcxPillowBits", ETool::PILLOW, ESource::OPAQUE, "im.convert('1').save(out, 'PCX')", "pcx"},
    {"PcxPillowGrey", ETool::PILLOW, ESource::OPAQUE, "im.convert('L').save(out, 'PCX')", "pcx", ECompare::FIVE_BITS},
    {"PcxPillowPalette", ETool::PILLOW, ESource::OPAQUE, "im.convert('P').save(out, 'PCX')", "pcx",
     ECompare::FIVE_BITS},
    {"PcxPillowRGB", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'PCX')", "pcx"},
    {"PcxMagickRGB", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type truecolor pcx:", "pcx"},
    {"PcxMagickPalette", ETool::IMAGEMAGICK, ESource::OPAQUE, "-type palette pcx:", "pcx", ECompare::FIVE_BITS},
    {"PcxMagickBits", ETool::IMAGEMAGICK, ESource::OPAQUE, "-monochrome pcx:", "pcx"},
    {"PcxNetpbmPlanes", ETool::NETPBM, ESource::OPAQUE, "pnmquant 12 {in} | ppmtopcx > {out}", "pcx",
     ECompare::FIVE_BITS, "pcxtoppm"},
    {"PcxNetpbmPacked4", ETool::NETPBM, ESource::OPAQUE, "pnmquant 12 {in} | ppmtopcx -packed > {out}", "pcx",
     ECompare::FIVE_BITS, "pcxtoppm"},
    {"PcxNetpbmPalette", ETool::NETPBM, ESource::OPAQUE, "ppmtopcx -8bit {in} > {out}", "pcx", ECompare::FIVE_BITS,
     "pcxtoppm"},
    {"PcxNetpbm24", ETool::NETPBM, ESource::OPAQUE, "ppmtopcx -24bit {in} > {out}", "pcx", ECompare::EXACT, "pcxtoppm"},

    {"PngPillowBits", ETool::PILLOW, ESource::OPAQUE, "im.convert('1').save(out, 'PNG')", "png"},
    {"PngPillowGrey", ETool::PILLOW, ESource::OPAQUE, "im.convert('L').save(out, 'PNG')", "png"},
    {"PngPillowGreyAlpha", ETool::PILLOW, ESource::ALPHA, "im.convert('LA').save(out, 'PNG')", "png"},
    {"PngPillowPalette", ETool::PILLOW, ESource::OPAQUE, "im.convert('P').save(out, 'PNG')", "png"},
    {"PngPillowPalette4", ETool::PILLOW, ESource::OPAQUE, "im.quantize(16).save(out, 'PNG', bits=4)", "png"},
    {"PngPillowPaletteAlpha", ETool::PILLOW, ESource::OPAQUE,
     "p = im.convert('P'); p.info['transparency'] = p.getpixel((3, 2)); p.save(out, 'PNG')", "png"},
    {"PngPillowRGB", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'PNG')", "png"},
    {"PngPillowRGBA", ETool::PILLOW, ESource::ALPHA, "im.save(out, 'PNG')", "png"},
    {"PngMagickGrey16", ETool::IMAGEMAGICK, ESource::OPAQUE, "-colorspace gray -depth 16 png:", "png",
     ECompare::ROUNDED},
    {"PngMagickRGBA16", ETool::IMAGEMAGICK, ESource::ALPHA, "-depth 16 png64:", "png"},
    {"PngMagickRGB16Interlaced", ETool::IMAGEMAGICK, ESource::OPAQUE, "-depth 16 -interlace PNG png48:", "png"},
    {"PngMagickPalette", ETool::IMAGEMAGICK, ESource::OPAQUE, "png8:", "png"},
    {"PngMagickGreyBits", ETool::IMAGEMAGICK, ESource::OPAQUE, "-monochrome png:", "png"},
    {"PngNetpbmRGB", ETool::NETPBM, ESource::OPAQUE, "pnmtopng {in} > {out}", "png", ECompare::EXACT, "pngtopam"},

    {"JpegPillowRGB444", ETool::PILLOW, ESource::SMOOTH,
     "im.convert('RGB').save(out, 'JPEG', quality=95, subsampling=0)", "jpg", ECompare::NEAR},
    {"JpegPillowRGB420", ETool::PILLOW, ESource::SMOOTH, "im.convert('RGB').save(out, 'JPEG', quality=90)", "jpg",
     ECompare::NEAR},
    {"JpegPillowProgressive", ETool::PILLOW, ESource::SMOOTH,
     "im.convert('RGB').save(out, 'JPEG', quality=90, progressive=True)", "jpg", ECompare::NEAR},
    {"JpegPillowGrey", ETool::PILLOW, ESource::SMOOTH, "im.convert('L').save(out, 'JPEG')", "jpeg", ECompare::NEAR},
    {"JpegPillowCMYK", ETool::PILLOW, ESource::SMOOTH, "im.convert('CMYK').save(out, 'JPEG', quality=95)", "jpg",
     ECompare::NEAR},
    {"JpegMagickRGB", ETool::IMAGEMAGICK, ESource::SMOOTH, "-quality 92 jpg:", "jpg", ECompare::NEAR},
    {"JpegMagickGreyProgressive", ETool::IMAGEMAGICK, ESource::SMOOTH, "-colorspace gray -interlace JPEG jpg:", "jpg",
     ECompare::NEAR},
    {"JpegMagickCMYK", ETool::IMAGEMAGICK, ESource::SMOOTH, "-colorspace CMYK -quality 95 jpg:", "jpg", ECompare::NEAR},
    {"JpegNetpbmRGB", ETool::NETPBM, ESource::SMOOTH, "pnmtojpeg -quality 92 {in} > {out}", "jpg", ECompare::NEAR,
     "jpegtopnm"},

    {"PsdMagickRGBARle", ETool::IMAGEMAGICK, ESource::ALPHA, "psd:", "psd", ECompare::EXACT, nullptr, true},
    {"PsdMagickRGBAUncompressed", ETool::IMAGEMAGICK, ESource::ALPHA, "-compress none psd:", "psd", ECompare::EXACT,
     nullptr, true},
    {"PsdMagickRGB", ETool::IMAGEMAGICK, ESource::OPAQUE, "-alpha off psd:", "psd"},
    {"PsdMagickRGBUncompressed", ETool::IMAGEMAGICK, ESource::OPAQUE, "-alpha off -compress none psd:", "psd"},

    {"SgiPillowGrey", ETool::PILLOW, ESource::OPAQUE, "im.convert('L').save(out, 'SGI')", "bw", ECompare::FIVE_BITS},
    {"SgiPillowRGB", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'SGI')", "rgb"},
    {"SgiPillowRGBA", ETool::PILLOW, ESource::ALPHA, "im.save(out, 'SGI')", "rgba"},
    {"SgiMagickRGBARle", ETool::IMAGEMAGICK, ESource::ALPHA, "-compress RLE sgi:", "sgi"},
    {"SgiMagickRGB", ETool::IMAGEMAGICK, ESource::OPAQUE, "-alpha off -compress none sgi:", "sgi"},
    {"SgiNetpbmRGBRle", ETool::NETPBM, ESource::OPAQUE, "pnmtosgi -rle {in} > {out}", "sgi", ECompare::EXACT,
     "sgitopnm"},
    {"SgiNetpbmGrey", ETool::NETPBM, ESource::OPAQUE, "ppmtopgm {in} | pnmtosgi -verbatim > {out}", "sgi",
     ECompare::FIVE_BITS, "sgitopnm"},

    {"PnmPillowBits", ETool::PILLOW, ESource::OPAQUE, "im.convert('1').save(out, 'PPM')", "pbm"},
    {"PnmPillowGrey", ETool::PILLOW, ESource::OPAQUE, "im.convert('L').save(out, 'PPM')", "pgm"},
    {"PnmPillowRGB", ETool::PILLOW, ESource::OPAQUE, "im.convert('RGB').save(out, 'PPM')", "ppm"},
    {"PnmMagickPlainBits", ETool::IMAGEMAGICK, ESource::OPAQUE, "-monochrome -compress none pbm:", "pbm"},
    {"PnmMagickPlainGrey", ETool::IMAGEMAGICK, ESource::OPAQUE, "-colorspace gray -compress none pgm:", "pgm"},
    {"PnmMagickPlainRGB", ETool::IMAGEMAGICK, ESource::OPAQUE, "-compress none ppm:", "ppm"},
    {"PnmMagickRawRGB", ETool::IMAGEMAGICK, ESource::OPAQUE, "ppm:", "ppm"},
    {"PnmNetpbmPlainBits", ETool::NETPBM, ESource::OPAQUE,
     "ppmtopgm {in} | pgmtopbm -threshold | pnmtoplainpnm > {out}", "pbm", ECompare::EXACT, "pamtopnm"},
    {"PnmNetpbmPlainGrey", ETool::NETPBM, ESource::OPAQUE, "ppmtopgm {in} | pnmtoplainpnm > {out}", "pgm",
     ECompare::EXACT, "pamtopnm"},
    {"PnmNetpbmPlainRGB", ETool::NETPBM, ESource::OPAQUE, "pnmtoplainpnm {in} > {out}", "ppm", ECompare::EXACT,
     "pamtopnm"},
    {"PnmNetpbmRawBits", ETool::NETPBM, ESource::OPAQUE, "ppmtopgm {in} | pgmtopbm -threshold > {out}", "pbm",
     ECompare::EXACT, "pamtopnm"},
    {"PnmNetpbmRawGrey", ETool::NETPBM, ESource::OPAQUE, "ppmtopgm {in} > {out}", "pgm", ECompare::EXACT, "pamtopnm"},
    {"PnmNetpbmRawRGB", ETool::NETPBM, ESource::OPAQUE, "cp {in} {out}", "ppm", ECompare::EXACT, "pamtopnm"},
};

// Computes the picture from the coordinates alone, so that each run and each tool starts from the
// same pixels, stored row by row from y = 0 with four bytes each.
SPicture sourcePicture(ESource source)
{
    SPicture picture;
    picture.width = source == ESource::SMOOTH ? 17 : 13;
    picture.height = source == ESource::SMOOTH ? 9 : 7;
    for (u32 y = 0; y < picture.height; ++y)
        for (u32 x = 0; x < picture.width; ++x)
        {
            // Only the gentle formulas suit the lossy variants: neighbours differ by at most 14 in
            // a channel, where the other ones jump by up to 37 in green and wrap around in blue.
            const bool smooth = source == ESource::SMOOTH;
            // In the 13 x 7 picture green tells the row and red the column within it, so all 91
            // colours differ, yet they fit a palette of 256. Red ends at 12 * 19 + 6 * 3 = 246 and
            // green at 6 * 37 + 5 = 227, so neither wraps. Alpha spreads the pixel's index over
            // the full range: index 0 gives 0 and the last, 12 + 6 * 13 = 90, gives 255. The
            // smooth blue falls to 200 - 64 - 40 = 96 and stays positive in unsigned arithmetic.
            const u8 rgba[4] = {u8(smooth ? 40 + x * 9 : x * 19 + y * 3), u8(smooth ? 60 + y * 14 : y * 37 + 5),
                                u8(smooth ? 200 - x * 4 - y * 5 : (x * y * 11 + 7) % 256),
                                u8(source == ESource::ALPHA ? (x + y * 13) * 255 / 90 : 255)};
            picture.rgba.insert(picture.rgba.end(), rgba, rgba + 4);
        }
    return picture;
}

// Tells a missing tool, for which the tests skip, from a tool that is there and fails. It asks for
// the judge as well as the writer, as a picture that cannot be judged proves nothing.
bool toolPresent(const SVariant& v)
{
    switch (v.tool)
    {
    case ETool::PILLOW:
        return !test::pillowPython().empty();
    case ETool::IMAGEMAGICK:
        // A variant judged by Pillow needs both programs; the others need ImageMagick alone, which
        // writes and reads back.
        return test::hasImageMagick() && (!v.pillowJudges || !test::pillowPython().empty());
    default:
        // The decoder is asked for by variant because it differs by format, bmptopnm for BMP and
        // tgatoppm for TGA.
        return test::haveTool("pamtopam") && test::haveTool(v.decoder);
    }
}

// Replaces each occurrence in one pass from left to right. `from` must not be empty, since an
// empty string is found at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// Writes the variant's picture and returns what its tool reads of it.
std::optional<SPicture> writeAndJudge(const SVariant& v, const test::TempDirectory& folder, const std::string& out)
{
    // The source only feeds the tool. What is returned is decoded from the written file, because
    // conversions such as convert('1') or a quantized palette change the pixels before any reader
    // sees them.
    const SPicture source = sourcePicture(v.source);
    const std::string pam = test::fileIn(folder, "source.pam"), judged = test::fileIn(folder, "judged.pam");
    // Input of the ImageMagick and netpbm branches; the Pillow branch writes its own raw file
    // instead.
    test::writePam(pam, source);
    switch (v.tool)
    {
    case ETool::PILLOW:
    {
        // Image.frombytes wants exactly width * height * 4 bytes, 364 for the 13 x 7 picture,
        // which is why the size is written into the script and not stored in the file.
        const std::string raw = test::fileIn(folder, "source.rgba");
        test::writeBytes(raw, source.rgba);
        // The whole script is one line joined by semicolons, so a variant's command may be several
        // simple statements but not a block such as a loop. The command finds the RGBA picture in
        // `im` and the target name in `out`.
        const std::string script =
            "import sys; from PIL import Image; out = sys.argv[2]; im = Image.frombytes('RGBA', (" +
            std::to_string(source.width) + ", " + std::to_string(source.height) +
            "), open(sys.argv[1], 'rb').read()); " + v.command;
        // With -c, Python sets argv[0] to "-c", so the raw file is argv[1] and the output argv[2],
        // as the script expects.
        if (!test::runQuietly(test::pillowPython() + " -c \"" + script + "\" '" + raw + "' '" + out + "'"))
            return std::nullopt;
        return test::decodeWithPillow(out, judged);
    }
    case ETool::IMAGEMAGICK:
        // The shell joins the prefix and the quoted name into one word: "tga:" and
        // '/dir/picture.tga' become tga:/dir/picture.tga. A blank between them would make two
        // arguments.
        if (!test::runQuietly("convert '" + pam + "' " + v.command + "'" + out + "'"))
            return std::nullopt;
        // Only the judge changes for a pillowJudges variant; the file is still ImageMagick's.
        return v.pillowJudges ? test::decodeWithPillow(out, judged) : test::decodeWithImageMagick(out, judged);
    default:
    {
        // The variants' commands read a PPM, so the PAM is converted once here and the table need
        // not repeat that step.
        const std::string ppm = test::fileIn(folder, "source.ppm");
        if (!test::runQuietly("pamtopnm '" + pam + "' > '" + ppm + "'"))
            return std::nullopt;
        // The names are put in with their quotes, so the rows leave {in} and {out} bare. The row
        // "cp {in} {out}" becomes cp '<ppm>' '<out>', and in a pipeline the first and last
        // commands get the names.
        if (!test::runQuietly(replaceAll(replaceAll(v.command, "{in}", "'" + ppm + "'"), "{out}", "'" + out + "'")))
            return std::nullopt;
        return test::decodeWithNetpbm(v.decoder, out, judged);
    }
    }
}

/// Reads a file as the driver does: the readers newest first, by name, then by content.
RefPtr<IImage> loadWithReaders(const std::vector<u8>& bytes, const c8* name)
{
    // Both passes walk this list backwards, so BMP is tried first and WAL2 last. The place of a
    // new reader therefore decides which one gets a file that two of them would accept.
    IImageLoader* (*const factories[])() = {createImageLoaderWAL2, createImageLoaderWAL, createImageLoaderLMP,
                                            createImageLoaderPPM,  createImageLoaderRGB, createImageLoaderPSD,
                                            createImageLoaderPCX,  createImageLoaderTGA, createImageLoaderPNG,
                                            createImageLoaderJPG,  createImageLoaderBMP};
    // Holds the readers for the length of the call, so both passes use the same objects and all
    // are released on return.
    std::vector<RefPtr<IImageLoader>> readers;
    for (auto factory : factories)
        readers.push_back(adopt(factory()));
    auto file = test::readFile(bytes, name);
    // A reader that claims the extension but returns no image does not end the search: the next
    // one is tried. The seek is needed because a failed attempt may leave the file position
    // anywhere.
    for (auto it = readers.rbegin(); it != readers.rend(); ++it)
        if ((*it)->isLoadableExtension(name) && file->seek(0))
            if (IImage* image = (*it)->loadImage(file.get()))
                return adopt(image);
    // Reached when no reader chosen by name gave an image. The content test reads from the file
    // too, so the position is set back twice: once before the test and once before the load.
    for (auto it = readers.rbegin(); it != readers.rend(); ++it)
        if (file->seek(0) && (*it)->isLoadableFile(file.get()) && file->seek(0))
            if (IImage* image = (*it)->loadImage(file.get()))
                return adopt(image);
    return nullptr;
}

// Adds nothing to the GoogleTest base but a suite name and the parameter type; the folder and the
// pictures are made anew inside the test body.
class ReaderJudged : public testing::TestWithParam<SVariant>
{
};

// Runs once for each row of `variants`: the tool writes the file, the tool or Pillow decodes it,
// our readers load the same bytes, and the two results are compared pixel by pixel.
TEST_P(ReaderJudged, LoadsThePixelsTheWritingToolReads)
{
    const SVariant& v = GetParam();
    if (!toolPresent(v))
    {
        GTEST_SKIP() << "the tool is not installed";
    }
    test::TempDirectory folder;
    const std::string out = test::fileIn(folder, std::string("picture.") + v.extension);
    const std::optional<SPicture> judged = writeAndJudge(v, folder, out);
    // From here on a failure counts, as the tools were found above. The check also guards the
    // later uses of `judged`, which would be undefined on an empty optional.
    ASSERT_TRUE(judged) << "the tool could not write or read the picture";

    // The readers get the bytes from memory; the path serves only as the name whose extension they
    // look at.
    RefPtr<IImage> image = loadWithReaders(test::readBytes(out), out.c_str());
    ASSERT_TRUE(image);
    // Must stop the test on a mismatch, since the loops below run over the judged size and ask our
    // image for each of those pixels.
    ASSERT_EQ(image->getDimension(), core::dimension2d<u32>(judged->width, judged->height));
    const EColorFormat format = image->getColorFormat();
    // The coarse comparison is allowed only for images that really have five bits per channel.
    // Without this check a reader that returned 24-bit pixels with wrong low bits would pass.
    if (v.compare == ECompare::FIVE_BITS)
    {
        EXPECT_EQ(format, A1R5G5B5);
    }

    // Sums the differences of all colour samples, for the limit on the mean that lossy variants
    // must also meet.
    double totalDifference = 0;
    for (u32 y = 0; y < judged->height; ++y)
        for (u32 x = 0; x < judged->width; ++x)
        {
            const SColor ours = image->getPixel(x, y);
            const u8* theirs = judged->at(x, y);
            // In the order of the judged bytes, red, green, blue, so that one index serves both
            // sides.
            const u32 channels[3] = {ours.getRed(), ours.getGreen(), ours.getBlue()};
            for (u32 c = 0; c < 3; ++c)
            {
                // The casts come before the subtraction because both values could be unsigned: 10
                // - 12 must give -2 and not wrap around.
                totalDifference += std::abs(s32(channels[c]) - s32(theirs[c]));
                const u32 allowed = v.compare == ECompare::NEAR ? 24 : v.compare == ECompare::ROUNDED ? 1 : 0;
                // Dropping the low three bits before comparing makes it irrelevant how each side
                // widens five bits to eight: 200 and 206 both become 25 and match, while 208
                // becomes 26 and does not.
                const u32 shift = v.compare == ECompare::FIVE_BITS ? 3 : 0;
                // The allowance of 1 covers rounding from 16 bits. A sample 0x12FF has the high
                // byte 18, while scaling it to eight bits gives 18.9 and so 19.
                ASSERT_LE(std::abs(s32(channels[c] >> shift) - s32(theirs[c] >> shift)), s32(allowed))
                    << "channel " << c << " at " << x << ", " << y << ": " << channels[c] << " for " << u32(theirs[c]);
            }
            // Alpha is compared as finely as our format stores it: eight bits, or the top one,
            // where 127 counts as clear and 128 as set. For other formats both sides become 0, so
            // the tool's alpha is not looked at.
            const u32 alpha = format == A8R8G8B8 ? ours.getAlpha() : format == A1R5G5B5 ? ours.getAlpha() >> 7 : 0;
            const u32 theirAlpha = format == A8R8G8B8 ? theirs[3] : format == A1R5G5B5 ? theirs[3] >> 7 : 0;
            ASSERT_EQ(alpha, theirAlpha) << "alpha at " << x << ", " << y;
        }
    if (v.compare == ECompare::NEAR)
    {
        // Catches an error spread over the whole picture that the limit of 24 lets through: a
        // channel shift of 10 everywhere passes each single check but not this mean. For 17 x 9
        // pixels there are 459 samples, so their differences may add up to 2295.
        EXPECT_LE(totalDifference / (3.0 * judged->width * judged->height), 5.0);
    }
}

/// Variants the readers do not take: each is refused with its message (or none).
struct SRefusal
{
    // Used as the test's name, under the same rules as the names of the variants.
    const char* name;
    ETool tool;
    const char* command;
    const char* extension;
    // Text that one of the readers must log during the load; null when only the refusal itself is
    // checked, as for Pnm16Bit.
    const char* message;
};

// These rows have no source, comparison or decoder, because the test sets the same ones for all of
// them.
const SRefusal refusals[] = {
    {"TgaGreyAlpha", ETool::PILLOW, "im.convert('LA').save(out, 'TGA')", "tga", "Unsupported TGA format"},
    {"TgaPaletteRle", ETool::PILLOW, "im.convert('P').save(out, 'TGA', compression='tga_rle')", "tga",
     "Unsupported TGA file type"},
    {"TgaGreyRle", ETool::PILLOW, "im.convert('L').save(out, 'TGA', compression='tga_rle')", "tga",
     "Unsupported TGA file type"},
    {"BmpBitFields", ETool::IMAGEMAGICK, "bmp:", "bmp", "Compression mode not supported."},
    {"PsdGrey", ETool::IMAGEMAGICK, "-colorspace gray psd:", "psd", "Unsupported PSD color mode or depth."},
    {"Psd16Bit", ETool::IMAGEMAGICK, "-depth 16 psd:", "psd", "Unsupported PSD color mode or depth."},
    {"Sgi16Bit", ETool::IMAGEMAGICK, "-depth 16 sgi:", "sgi", "Only one byte per pixel RGB files are supported"},
    {"Pnm16Bit", ETool::IMAGEMAGICK, "-depth 16 ppm:", "ppm", nullptr},
    {"PcxTwoBits", ETool::NETPBM, "pnmquant 4 {in} | ppmtopcx -packed > {out}", "pcx",
     "Unsupported bits per pixel in PCX file."},
};

// Separate from the other suite because its parameter is another type.
class ReaderRefuses : public testing::TestWithParam<SRefusal>
{
};

TEST_P(ReaderRefuses, WithItsMessage)
{
    const SRefusal& r = GetParam();
    // Dressed as a variant so that the presence check and the writing code can be shared. The
    // decoder only matters to the netpbm row, and the comparison mode is not used here at all.
    const SVariant v{r.name, r.tool, ESource::ALPHA, r.command, r.extension, ECompare::EXACT, "pamtopnm"};
    if (!toolPresent(v))
    {
        GTEST_SKIP() << "the tool is not installed";
    }
    test::TempDirectory folder;
    const std::string out = test::fileIn(folder, std::string("picture.") + r.extension);
    // The result is dropped on purpose: the judge may fail on the file, as pamtopnm does on a PCX,
    // and only the written bytes matter here.
    writeAndJudge(v, folder, out);
    const std::vector<u8> bytes = test::readBytes(out);
    // Without this check a tool that failed to write would pass for a refusal, since the readers
    // give no image for an empty file either.
    ASSERT_FALSE(bytes.empty()) << "the tool wrote nothing";
    // Created after the tool has run and before the load, so it is in place when the readers
    // report.
    test::CapturingLogger log;
    EXPECT_FALSE(loadWithReaders(bytes, out.c_str()));
    if (r.message)
    {
        // On failure the first logged line is printed, or a note that there was none, which tells
        // a changed message from a silent refusal.
        EXPECT_TRUE(log.saw(r.message)) << (log.messages.empty() ? "nothing logged" : log.messages.front());
    }
}

// The lambda takes the test's name from the row, so a single refusal can be run by a filter such
// as Formats/ReaderRefuses.WithItsMessage/PsdGrey.
INSTANTIATE_TEST_SUITE_P(Formats, ReaderRefuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<SRefusal>& param) { return std::string(param.param.name); });

// Named by row in the same way, so a failure shows format, tool and variant at once instead of an
// index into the table.
INSTANTIATE_TEST_SUITE_P(Formats, ReaderJudged, testing::ValuesIn(variants),
                         [](const testing::TestParamInfo<SVariant>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kel::video
