/*
 * Parses Ogre material scripts into nested material, technique and pass records.
 * readOgreMaterialScript takes one top-level keyword at a time and hands a shared Tokens down
 * through readMaterial, readTechnique, readPass and readTextureUnit, which read up to their
 * closing braces. A handler must consume its keyword's values, because whatever it leaves is taken
 * as the next keyword by the loop above it. Unknown words inside a block are passed over one at a
 * time, and running out of text ends the loops as a closing brace would.
 */
#include "scene/formats/ogre/OgreMaterialScript.h"

#include "kel/core/Logging.h"
#include "kel/core/TextScanner.h"
#include "kel/core/math.h"

#include <algorithm>
#include <cmath>

namespace kel::scene::ogre
{
namespace
{

// The script's words: quoted texts may hold blanks, and "//" starts a comment that also ends a word.
class Tokens
{
public:
    // The words handed out are views, so the text must outlive this object and any word taken from
    // it.
    explicit Tokens(std::string_view text) : scan_(text) {}

    bool atEnd() const { return scan_.atEnd(); }

    /// The next word across lines; empty only at the end.
    std::string_view next() { return take(false); }
    /// The next word on this line; empty at its end, which it does not pass.
    std::string_view inLine() { return take(true); }
    /// The next word on this line, unless it is a brace, which stays for the block to read.
    std::string_view optional()
    {
        // A copy of the scanner is enough to step back. In "specular 1 1 1 }" the brace is thus
        // not taken for a shininess and still closes the pass.
        const core::TextScanner before = scan_;
        const std::string_view word = inLine();
        if (word == "{" || word == "}")
        {
            scan_ = before;
            return {};
        }
        return word;
    }
    /// Skips the optional words that remain on this line.
    void skipLine()
    {
        while (!optional().empty())
        {
        }
    }
    f32 number() { return toFloat(next()); }

    static f32 toFloat(std::string_view word)
    {
        f32 value = 0;
        core::parseFloat(word, value);
        return value;
    }

private:
    std::string_view take(bool stopAtLineEnd)
    {
        for (;;)
        {
            // In line mode the scanner must stay before the line end; otherwise line ends are
            // skipped like blanks.
            if (stopAtLineEnd ? !scan_.skipBlanks() : (scan_.skipSpace(), scan_.atEnd()))
                return {};
            if (scan_.peek() == '"')
            {
                scan_.next();
                const std::string_view word = scan_.until("\"");
                scan_.next();
                return word;
            }
            if (scan_.rest().starts_with("//"))
            {
                // Stops before the line end, so in line mode the next call still finds the line
                // finished.
                scan_.until("\n\r");
                if (stopAtLineEnd)
                    return {};
                continue;
            }
            // A quote is special only at the start of a word, and a brace counts only as a word of
            // its own. From skin.png//old this takes skin.png and leaves the comment for the next
            // call.
            const std::string_view rest = scan_.rest();
            size_t length = 0;
            while (length < rest.size() && !core::TextScanner::isSpace(rest[length]) &&
                   !rest.substr(length).starts_with("//"))
                ++length;
            for (size_t i = 0; i < length; ++i)
                scan_.next();
            return rest.substr(0, length);
        }
    }

    core::TextScanner scan_;
};

u32 channel(f32 value)
{
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Clamping first holds 1.7 at 255, so
    // a channel cannot exceed eight bits.
    return u32(core::saturatingCast<s32>(std::floor(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f)));
}

video::SColor packColour(f32 red, f32 green, f32 blue, f32 alpha)
{
    return video::SColor(channel(alpha), channel(red), channel(green), channel(blue));
}

// A colour value: "vertexcolour" leaves it; otherwise red, green, blue and an alpha on the same line. For
// ambient and diffuse, black means white.
void readColour(Tokens& in, video::SColor& colour, bool blackIsWhite)
{
    const std::string_view first = in.next();
    if (first == "vertexcolour")
        return;
    const f32 red = Tokens::toFloat(first), green = in.number(), blue = in.number();
    // Read before the test for black so that it is consumed either way. "ambient 0 0 0 0.5"
    // becomes opaque white; "diffuse 0.5 0.5 0.5" becomes 128 in each colour with alpha 255.
    const std::string_view alpha = in.optional();
    if (blackIsWhite && red == 0 && green == 0 && blue == 0)
        colour = video::SColor(0xFFFFFFFF);
    else
        colour = packColour(red, green, blue, alpha.empty() ? 1.0f : Tokens::toFloat(alpha));
}

// "specular r g b [a] [shininess]": the last number of the line is the shininess.
void readSpecular(Tokens& in, video::SMaterial& material)
{
    const std::string_view first = in.next();
    f32 red = 1, green = 1, blue = 1;
    const bool vertexColour = first == "vertexcolour";
    if (!vertexColour)
    {
        red = Tokens::toFloat(first);
        green = in.number();
        blue = in.number();
    }
    std::string_view extra[2];
    u32 count = 0;
    // Words past the second are read but dropped, so the line is used up.
    for (std::string_view word = in.optional(); !word.empty(); word = in.optional())
        if (count < 2)
            extra[count++] = word;
    const f32 alpha = count == 2 ? Tokens::toFloat(extra[0]) : 1.0f;
    // After 1 1 1, a lone 32 is the shininess and alpha stays 1, while 0.5 32 gives alpha 0.5 and
    // shininess 32. With "vertexcolour" the shininess is still taken, but the colour is left
    // alone.
    if (count > 0)
        material.Shininess = Tokens::toFloat(extra[count - 1]);
    if (!vertexColour)
        material.SpecularColor = packColour(red, green, blue, alpha);
}

// "scene_blend" and "colour_op": a one-word blend from the table, or two blend factors on the line.
void readBlend(Tokens& in, video::SMaterial& material)
{
    // Two factors leave MaterialType as it was, and skipLine drops the second. Called from a
    // texture unit, this sets the type of the whole pass, not of one layer.
    const std::string_view word = in.next();
    if (word == "add")
        material.MaterialType = video::MATERIAL_TRANSPARENT_ADD;
    else if (word == "modulate")
        material.MaterialType = video::MATERIAL_SOLID;
    else if (word == "alpha_blend")
        material.MaterialType = video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
    else if (word == "colour_blend")
        material.MaterialType = video::MATERIAL_TRANSPARENT_VERTEX_ALPHA;
    else
        in.skipLine();
}

void readFiltering(Tokens& in, video::SMaterialLayer& layer)
{
    layer.AnisotropicFilter = 0;
    const std::string_view word = in.next();
    if (word == "point")
    {
        layer.BilinearFilter = false;
        layer.TrilinearFilter = false;
        in.skipLine();
    }
    else if (word == "linear")
    {
        // Up to two more words decide: "linear point" turns both filters off, "linear linear
        // linear" turns both on, and "linear linear none" leaves only the bilinear one.
        if (in.optional() == "point")
        {
            layer.BilinearFilter = false;
            layer.TrilinearFilter = false;
        }
        else
        {
            layer.BilinearFilter = true;
            layer.TrilinearFilter = in.optional() == "linear";
        }
        in.skipLine();
    }
    else
    {
        layer.BilinearFilter = word == "bilinear";
        layer.TrilinearFilter = word == "trilinear";
        // A max_anisotropy line further down replaces this value; one further up is overwritten by
        // it.
        layer.AnisotropicFilter = word == "anisotropic" ? 2 : 1;
    }
}

void readTextureUnit(Tokens& in, SOgrePassRecord& pass, u32 unit)
{
    video::SMaterial& material = pass.material;
    video::SMaterialLayer dummy;
    // Units beyond the engine's layers are still read in full, into a layer that is thrown away,
    // so the words after them keep their meaning. Their texture names are kept in the pass.
    video::SMaterialLayer& layer = unit < video::MATERIAL_MAX_TEXTURES ? material.TextureLayer[unit] : dummy;
    // The unit may have a name; the word after it is then dropped as the opening brace.
    if (in.next() != "{")
        in.next();
    for (std::string_view word = in.next(); !word.empty() && word != "}"; word = in.next())
    {
        if (word == "texture")
        {
            pass.textureFiles.push_back(core::stringc(in.next()));
            in.skipLine(); // type, mip-map count and alpha option
            // Any unit but the first makes the pass a lightmap; a one-word colour_op further down
            // in the script replaces this.
            if (unit > 0)
                material.MaterialType = video::MATERIAL_LIGHTMAP;
        }
        else if (word == "filtering")
            readFiltering(in, layer);
        else if (word == "max_anisotropy")
        {
            u32 value = 0;
            core::parseUnsigned(in.next(), value);
            layer.AnisotropicFilter = u8(value);
        }
        else if (word == "texture_alias")
            in.next();
        else if (word == "mipmap_bias")
            layer.LODBias = s8(u8(u32(core::saturatingCast<s32>(in.number()))));
        else if (word == "colour_op")
            readBlend(in, material);
    }
}

// The name and the opening brace go by as plain words. The first closing brace ends the skip, so
// this suits only blocks without inner ones; skipProgram counts the depth instead.
void skipToClosingBrace(Tokens& in)
{
    for (std::string_view word = in.next(); !word.empty() && word != "}"; word = in.next())
    {
    }
}

// A keyword whose value the engine has no use for: its value, and whatever else stands on the line.
void skipValue(Tokens& in)
{
    in.next();
    in.skipLine();
}

// Handles one word of a pass together with its values. A word that matches nothing takes no values
// with it, and those come back here one by one. Settings that the script leaves out keep what the
// record started with.
void applyPassKeyword(Tokens& in, std::string_view word, SOgrePassRecord& pass, u32& units)
{
    video::SMaterial& m = pass.material;
    if (word == "ambient")
        readColour(in, m.AmbientColor, true);
    else if (word == "diffuse")
        readColour(in, m.DiffuseColor, true);
    else if (word == "specular")
        readSpecular(in, m);
    else if (word == "emissive")
        readColour(in, m.EmissiveColor, false);
    else if (word == "scene_blend")
        readBlend(in, m);
    else if (word == "depth_check")
    {
        if (in.next() != "on")
            m.ZBuffer = video::COMPARISON_NEVER;
    }
    else if (word == "depth_write")
        m.ZWriteEnable = in.next() == "on";
    else if (word == "depth_func")
    {
        static constexpr std::pair<std::string_view, video::EComparisonFunc> Functions[] = {
            {"always_fail", video::COMPARISON_NEVER},
            {"always_pass", video::COMPARISON_ALWAYS},
            {"equal", video::COMPARISON_EQUAL},
            {"greater", video::COMPARISON_GREATER},
            {"greater_equal", video::COMPARISON_GREATER_EQUAL},
            {"less", video::COMPARISON_LESS},
            {"less_equal", video::COMPARISON_LESS_EQUAL},
            {"not_equal", video::COMPARISON_NOT_EQUAL},
        };
        const std::string_view value = in.next();
        // A name that is not in the table leaves ZBuffer as it was.
        for (const auto& [name, function] : Functions)
            if (value == name)
                m.ZBuffer = function;
    }
    else if (word == "normalise_normals")
        m.NormalizeNormals = in.next() == "on";
    else if (word == "alpha_rejection")
    {
        in.next();
        m.MaterialTypeParam = in.number();
    }
    else if (word == "alpha_to_coverage")
    {
        if (in.next() == "on")
            m.AntiAliasing |= video::ANTI_ALIASING_ALPHA_TO_COVERAGE;
    }
    else if (word == "colour_write")
        m.ColorMask = in.next() == "on" ? video::COLOR_PLANE_ALL : video::COLOR_PLANE_NONE;
    else if (word == "lighting")
        m.Lighting = in.next() == "on";
    else if (word == "shading")
        m.GouraudShading = in.next() != "flat";
    else if (word == "polygon_mode")
    {
        const std::string_view mode = in.next();
        m.Wireframe = mode == "wireframe";
        m.PointCloud = mode == "points";
    }
    else if (word == "depth_bias" || word == "cull_hardware" || word == "cull_software" || word == "max_lights" ||
             word == "point_size" || word == "point_sprites" || word == "point_size_min" || word == "point_size_max")
        skipValue(in);
    else if (word == "texture_unit")
        readTextureUnit(in, pass, units++);
    else if (word == "shadow_caster_program_ref" || word == "shadow_caster_vertex_program_ref" ||
             word == "vertex_program_ref")
        skipToClosingBrace(in);
}

void readPass(Tokens& in, SOgreTechniqueRecord& technique)
{
    // The reference stays good because no other pass is added to this technique before readPass
    // returns.
    SOgrePassRecord& pass = technique.passes.emplace_back();
    std::string_view word = in.next();
    if (word == "{")
        word = in.next();
    else
    {
        in.next(); // the opening brace
        word = in.next();
    }
    // Raised by applyPassKeyword with each texture unit, so it serves as the layer index, starting
    // at 0 for each pass.
    u32 units = 0;
    // A block without a handler, such as "fragment_program_ref name { }", is followed by its
    // braces alone: the opening one raises the depth to 2 and the closing one lowers it to 1, so
    // the pass goes on. Words inside such a block are still tried as pass keywords.
    for (u32 depth = 1; !word.empty();)
    {
        if (word == "{")
            ++depth;
        else if (word == "}" && --depth == 0)
            return;
        else
            applyPassKeyword(in, word, pass, units);
        word = in.next();
    }
}

void readTechnique(Tokens& in, SOgreMaterialRecord& material)
{
    SOgreTechniqueRecord& technique = material.techniques.emplace_back();
    if (in.next() != "{")
        in.next();
    // readPass consumes the closing brace of its pass, so the one met here ends the technique.
    for (std::string_view word = in.next(); !word.empty() && word != "}"; word = in.next())
    {
        if (word == "pass")
            readPass(in, technique);
        else if (word == "scheme" || word == "lod_index")
            in.next();
    }
}

void readMaterial(Tokens& in, core::array<SOgreMaterialRecord>& materials)
{
    SOgreMaterialRecord& material = materials.emplace_back();
    // The name is one word, quoted if it holds blanks; the word after it is dropped unchecked.
    material.name = core::stringc(in.next());
    in.next(); // the opening brace
    for (std::string_view word = in.next(); !word.empty() && word != "}"; word = in.next())
    {
        // The number of distances varies, so the whole line is skipped rather than a fixed count
        // of words.
        if (word == "lod_distances")
            skipValue(in);
        else if (word == "receive_shadows" || word == "transparency_casts_shadows")
            in.next();
        else if (word == "set_texture_alias")
        {
            in.next();
            in.next();
        }
        else if (word == "technique")
            readTechnique(in, material);
    }
}

// Passes the words before the opening brace, then counts braces: an inner "default_params { }"
// takes the depth from 1 to 2 and back, and the program's own closing brace brings it to 0. An
// empty word stops both loops when the text ends early.
void skipProgram(Tokens& in)
{
    std::string_view word = in.next();
    while (!word.empty() && word != "{")
        word = in.next();
    for (u32 depth = 1; depth > 0 && !word.empty();)
    {
        word = in.next();
        if (word == "{")
            ++depth;
        else if (word == "}")
            --depth;
    }
}

} // namespace

void readOgreMaterialScript(std::string_view text, core::array<SOgreMaterialRecord>& materials)
{
    Tokens in(text);
    for (std::string_view word = in.next(); !word.empty(); word = in.next())
    {
        if (word == "fragment_program" || word == "vertex_program")
            skipProgram(in);
        else if (word == "material")
            readMaterial(in, materials);
        else
        {
            // An unknown word at the top level ends the reading; the materials found up to here
            // stay in the array.
            Logging::log("Unknown material group", core::stringc(word), LOG_INFORMATION);
            return;
        }
    }
}

} // namespace kel::scene::ogre
