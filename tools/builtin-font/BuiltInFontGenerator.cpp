// Builds the engine's built-in font image from the text art in glyphs.txt and writes it as the C++ source
// that embeds it (src/gui/BuiltInFont.cpp), optionally also as a .bmp file to look at.
//
//   builtin-font-generator glyphs.txt BuiltInFont.cpp [--bmp font.bmp]   writes the source (and the picture)
//   builtin-font-generator glyphs.txt BuiltInFont.cpp --check             fails when the source is not current
//
// The image is 128 x 128 pixels, 4 bits a pixel, palette black, red, green, yellow, white. Each glyph box
// has its upper-left corner pixel in yellow and a red pixel just past its lower-right corner, at
// (x + width, y + 10); the font loader pairs the k-th red pixel in row-major order with the k-th yellow one,
// so boxes are laid left to right in rows 11 pixels apart, one green background pixel between neighbours.
// Pixel (1,0), inside the blank space glyph, holds the red reference and (2,0) the green one.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int ImageSize = 128;
constexpr int BoxHeight = 10;
// One more than the box height: the extra row takes the red markers.
constexpr int RowPitch = 11;
// The eleventh row starts at y = 110 and has its markers at 120. A twelfth would put them at 131,
// outside the image.
constexpr int RowCount = 11;
constexpr int FirstCharacter = 0x20;
// Inclusive, which makes 0x100 - 0x20 + 1 = 225 characters and gives the first icon index 225.
constexpr int LastCharacter = 0x100;
constexpr int PaletteSize = 5;
// File header, information header and four bytes per palette entry: 14 + 40 + 20 = 74. With two
// pixels to a byte the file has 74 + 8192 = 8266 bytes.
constexpr int PixelOffset = 14 + 40 + PaletteSize * 4;
constexpr int FileSize = PixelOffset + ImageSize * ImageSize / 2;

// The values are palette indices and go into the file as they are, so their order must match
// Palette.
enum Colour : std::uint8_t
{
    Black,
    Red,
    Green,
    Yellow,
    White
};
constexpr std::array<std::array<std::uint8_t, 3>, PaletteSize> Palette = {
    {{0, 0, 0}, {255, 0, 0}, {24, 255, 0}, {255, 255, 0}, {255, 255, 255}}};

struct IconSlot
{
    std::string_view name;
    int width;
};

// The skin draws these by sprite number (225 onwards), so their order and widths are fixed.
constexpr std::array<IconSlot, 22> Icons = {
    {{"windowMaximize", 9}, {"windowRestore", 8},   {"windowClose", 8},        {"windowMinimize", 6},  {"cursorUp", 7},
     {"cursorDown", 7},     {"cursorLeft", 4},      {"cursorRight", 4},        {"checkBoxChecked", 7}, {"dropDown", 5},
     {"smallCursorUp", 4},  {"smallCursorDown", 4}, {"radioButtonChecked", 5}, {"moreLeft", 8},        {"moreRight", 8},
     {"moreUp", 5},         {"moreDown", 5},        {"windowResize", 9},       {"expand", 4},          {"collapse", 4},
     {"file", 7},           {"directory", 8}}};

struct Glyph
{
    std::string name;
    std::array<std::string, BoxHeight> rows;
    // Taken from the first row alone; checkGlyphs makes sure that the other rows agree.
    int width() const { return static_cast<int>(rows[0].size()); }
};

// Always returns false, so a caller can report and give up in one return statement.
bool fail(const std::string& message)
{
    std::cerr << "builtin-font-generator: " << message << '\n';
    return false;
}

// Index 0 gives U+0020, 224 gives U+0100 and 225 the first icon. The index is not checked against
// the end of Icons, so the glyph count has to be verified first.
std::string expectedName(std::size_t index)
{
    if (index <= static_cast<std::size_t>(LastCharacter - FirstCharacter))
    {
        char name[8];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(FirstCharacter + index));
        return name;
    }
    return std::string(Icons[index - (LastCharacter - FirstCharacter + 1)].name);
}

std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream words(line);
    std::vector<std::string> result;
    for (std::string word; words >> word;)
        result.push_back(word);
    return result;
}

// A strip is a line of names after '=' followed by ten rows with one cell per name. Blank lines
// and ';' comments are skipped only between strips; inside one, each line is taken as a row. After
// a failure the vector may hold half-filled glyphs.
bool readGlyphs(const char* path, std::vector<Glyph>& glyphs)
{
    std::ifstream in(path);
    if (!in)
        return fail(std::string("cannot read ") + path);
    std::string line;
    int lineNumber = 0;
    auto where = [&] { return std::string(path) + ":" + std::to_string(lineNumber) + ": "; };
    while (std::getline(in, line))
    {
        ++lineNumber;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] != '=')
            return fail(where() + "art outside a strip");
        const std::vector<std::string> names = splitWords(line.substr(1));
        // The glyphs are added before their art is read, so cell i of each row belongs to glyph
        // first + i.
        const std::size_t first = glyphs.size();
        for (const std::string& name : names)
            glyphs.push_back({name, {}});
        for (int row = 0; row < BoxHeight; ++row)
        {
            if (!std::getline(in, line))
                return fail(where() + "strip ends before its tenth row");
            ++lineNumber;
            const std::vector<std::string> cells = splitWords(line);
            if (cells.size() != names.size())
                return fail(where() + "the row does not hold one cell per glyph");
            for (std::size_t i = 0; i < cells.size(); ++i)
                glyphs[first + i].rows[row] = cells[i];
        }
    }
    return true;
}

// Establishes what layOut relies on: rows of equal width, known pixel characters and widths that
// fit. The count is tested first because expectedName and the icon lookup index by position: 225
// characters and 22 icons make 247.
bool checkGlyphs(const std::vector<Glyph>& glyphs)
{
    const std::size_t expectedCount = LastCharacter - FirstCharacter + 1 + Icons.size();
    if (glyphs.size() != expectedCount)
        return fail("expected " + std::to_string(expectedCount) + " glyphs, found " + std::to_string(glyphs.size()));
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        const Glyph& glyph = glyphs[i];
        if (glyph.name != expectedName(i))
            return fail("glyph " + std::to_string(i) + " is " + glyph.name + ", expected " + expectedName(i));
        const bool icon = i >= glyphs.size() - Icons.size();
        const bool mayUseBlack = glyph.name == "file" || glyph.name == "directory";
        if (glyph.width() < 2 || glyph.width() > 9)
            return fail(glyph.name + ": a box is 2 to 9 pixels wide");
        if (icon && glyph.width() != Icons[i - (glyphs.size() - Icons.size())].width)
            return fail(glyph.name + ": the skin expects another width");
        for (const std::string& row : glyph.rows)
        {
            if (static_cast<int>(row.size()) != glyph.width())
                return fail(glyph.name + ": rows of different widths");
            for (char c : row)
                if (c != '.' && c != '#' && !(c == 'x' && mayUseBlack))
                    return fail(glyph.name + ": unexpected pixel '" + std::string(1, c) + "'");
        }
        if (glyph.rows[0][0] != '.')
            return fail(glyph.name + ": the top-left pixel carries the corner marker and must stay blank");
    }
    return true;
}

using Image = std::array<std::array<std::uint8_t, ImageSize>, ImageSize>;

bool layOut(const std::vector<Glyph>& glyphs, Image& image)
{
    // Also gives the image its first defined contents, as main passes it in uninitialized.
    for (auto& row : image)
        row.fill(Green);
    int x = 0;
    int y = 0;
    for (const Glyph& glyph : glyphs)
    {
        const int width = glyph.width();
        // A box 9 wide still fits at x = 118, with its marker in column 127; at 119 it moves to
        // the next row.
        if (x + width >= ImageSize) // the red marker at x + width must stay inside the image
        {
            x = 0;
            y += RowPitch;
        }
        if (y >= RowCount * RowPitch)
            return fail("the glyphs do not fit into " + std::to_string(RowCount) + " rows");
        for (int row = 0; row < BoxHeight; ++row)
            for (int column = 0; column < width; ++column)
            {
                const char c = glyph.rows[row][column];
                // A '.' leaves the green background, '#' becomes white and 'x' black.
                if (c != '.')
                    image[y + row][x + column] = c == '#' ? White : Black;
            }
        image[y][x] = Yellow;
        // This pixel lies in the gap column and in the spare row below the box, so it covers no
        // glyph. All markers of a row share one y, which keeps them in the same order as the
        // yellow corners.
        image[y + BoxHeight][x + width] = Red;
        x += width + 1;
    }
    // Set after the loop so that the space glyph's art cannot cover it.
    image[0][1] = Red;
    return true;
}

// Low byte first whatever the machine, as the BMP format wants: a file size of 8266, or 0x204A, is
// stored by put32 as 4A 20 00 00.
void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::vector<std::uint8_t> encodeBmp(const Image& image)
{
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, FileSize);
    // Two reserved 16-bit fields, written as one zero.
    put32(out, 0);
    put32(out, PixelOffset);
    put32(out, 40); // information header size
    put32(out, ImageSize);
    put32(out, ImageSize); // positive: rows stored bottom to top
    put16(out, 1);         // planes
    put16(out, 4);         // bits per pixel
    put32(out, 0);         // no compression
    put32(out, ImageSize * ImageSize / 2);
    put32(out, 2835); // 72 dots per inch, both ways
    put32(out, 2835);
    // Must be stated because 4 bits a pixel would otherwise imply 16 palette entries.
    put32(out, PaletteSize);
    put32(out, PaletteSize);
    // Palette entries are stored as blue, green, red and a zero byte.
    for (const auto& [red, green, blue] : Palette)
    {
        out.push_back(blue);
        out.push_back(green);
        out.push_back(red);
        out.push_back(0);
    }
    // The left pixel goes into the high half of the byte: white beside green gives 0x42. A row
    // takes 64 bytes, already a multiple of four, so it needs no padding.
    for (int y = ImageSize - 1; y >= 0; --y)
        for (int x = 0; x < ImageSize; x += 2)
            out.push_back(static_cast<std::uint8_t>(image[y][x] << 4 | image[y][x + 1]));
    return out;
}

// The text depends on the bytes alone, which is what lets --check compare it with the existing
// file as a whole.
std::string cppSource(const std::vector<std::uint8_t>& bytes)
{
    std::ostringstream out;
    out << "// Generated by tools/builtin-font from glyphs.txt: edit the glyphs there and build the target\n"
           "// builtin_font to write this file again.\n\n"
           "#include \"gui/BuiltInFont.h\"\n\n"
           "namespace kel::gui\n{\n\n"
           "// clang-format off\n"
           "const u8 BuiltInFontImage[BuiltInFontImageSize] = {\n";
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
        // Sixteen values go on a line. The 8266 bytes leave 10 for the last one, which the test
        // for the final byte ends.
        out << (i % 16 == 0 ? "    " : " ") << hex << (i % 16 == 15 || i + 1 == bytes.size() ? "\n" : "");
    }
    out << "};\n// clang-format on\n\n} // namespace kel::gui\n";
    return out.str();
}

// Binary mode keeps line endings as stored, so the comparison is exact. Failure is reported by the
// caller, not here.
bool readFile(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool writeFile(const char* path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the stream is tested, since buffered data may fail to reach the disk only now.
    // A failed open shows up in the same test.
    out.close();
    return out ? true : fail(std::string("cannot write ") + path);
}

} // namespace

int main(int argc, char** argv)
{
    // The exit code is 2 for wrong usage, 1 for any other failure or a source that is out of date,
    // and 0 otherwise.
    const std::string_view option = argc > 3 ? argv[3] : "";
    const bool check = option == "--check";
    const bool bmp = option == "--bmp" && argc == 5;
    if (argc < 3 || (argc > 3 && !check && !bmp) || (check && argc != 4))
    {
        std::cerr << "usage: builtin-font-generator glyphs.txt BuiltInFont.cpp [--check | --bmp font.bmp]\n";
        return 2;
    }
    std::vector<Glyph> glyphs;
    Image image;
    // The order matters: layOut indexes the rows without checks of its own and so must run after
    // checkGlyphs.
    if (!readGlyphs(argv[1], glyphs) || !checkGlyphs(glyphs) || !layOut(glyphs, image))
        return 1;
    const std::vector<std::uint8_t> bytes = encodeBmp(image);
    // The header already states FileSize, so the bytes really produced have to match it.
    if (bytes.size() != FileSize)
    {
        fail("the image has the wrong size");
        return 1;
    }
    const std::string source = cppSource(bytes);
    if (check)
    {
        std::string current;
        // A source that cannot be read counts as out of date. Check mode writes nothing.
        if (readFile(argv[2], current) && current == source)
            return 0;
        fail(std::string(argv[2]) + " does not match the glyphs; build the target builtin_font to write it again");
        return 1;
    }
    // The picture is written first; if that fails, the source is left as it was.
    if (bmp && !writeFile(argv[4], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return 1;
    return writeFile(argv[2], source) ? 0 : 1;
}
