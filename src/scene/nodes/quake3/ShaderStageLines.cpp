// Stage lines: read once from a shader's text into operations, run for every frame.

#include "core/ClockTime.h"
#include "kel/core/math.h"
#include "kel/core/numbers.h"
#include "kel/video/EMaterialType.h"
#include "kel/video/SMaterialLayer.h"
#include "scene/nodes/quake3/ShaderStage.h"

#include <array>
#include <bit>
#include <cmath>
#include <optional>

namespace kel::scene::quake3
{

namespace
{

constexpr std::array<std::string_view, 2> ParenthesisWords{"(", ")"};
constexpr SKeywordList Parentheses{ParenthesisWords, 0};

/// The packed word of a one-texture blend: alpha from the texture, the modulation and both factors.
f32 packedBlend(u32 modulate, s32 source, s32 destination)
{
    return std::bit_cast<f32>(0x2000u + modulate * 256u + u32(source) * 16u + u32(destination));
}

bool isFactor(s32 word) { return word >= BLEND_ZERO && word <= BLEND_SRC_ALPHA_SATURATE; }

/// The 2D part of a texture matrix: u' = a u + c v + e and v' = b u + d v + f, elements 0, 1, 4, 5, 8 and 9 of
/// a matrix. It is built in double, so that what time moves keeps its fraction through a long run.
struct STexTransform
{
    f64 a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    /// This transform applied after `first`.
    STexTransform after(const STexTransform& first) const
    {
        return {a * first.a + c * first.b, b * first.a + d * first.b,     a * first.c + c * first.d,
                b * first.c + d * first.d, a * first.e + c * first.f + e, b * first.e + d * first.f + f};
    }
};

/// A rotation of texture coordinates by `degrees` about the texture's centre (0.5, 0.5), taken within one turn.
void rotateAboutCentre(STexTransform& m, f64 degrees)
{
    const f64 angle = core::cycleFraction(degrees / 360.0) * 2.0 * core::PI64;
    const f64 c = std::cos(angle), s = std::sin(angle);
    m.a = c;
    m.b = s;
    m.c = -s;
    m.d = c;
    m.e = (s - c) * 0.5 + 0.5;
    m.f = (c + s) * -0.5 + 0.5;
}

/// A scaling of texture coordinates by 1 / v about the texture's centre.
void stretchAboutCentre(STexTransform& m, f32 v)
{
    const f64 scale = 1.0 / f64(v);
    m.a = m.d = scale;
    m.e = m.f = -scale * 0.5 + 0.5;
}

bool readsWave(s32 keyword, s32 modifier)
{
    if (keyword == STAGE_DEFORM_VERTEXES)
        return modifier == MODIFIER_STRETCH || modifier == MODIFIER_TURB;
    return modifier == MODIFIER_STRETCH || modifier == MODIFIER_TURB || modifier == MODIFIER_WAVE ||
           modifier == MODIFIER_MOVE;
}

/// How many numbers stand before a line's wave description, and how many after it.
struct SLineShape
{
    u32 before = 0;
    bool wave = false;
    u32 after = 0;
    bool parenthesis = false;
};

SLineShape shapeOf(s32 keyword, s32 modifier)
{
    switch (modifier)
    {
    case MODIFIER_SCROLL:
    case MODIFIER_SCALE:
    case MODIFIER_NORMAL:
        return {2};
    case MODIFIER_ROTATE:
        return {1};
    case MODIFIER_TRANSFORM:
        return {6};
    case MODIFIER_BULGE:
        return {3};
    default:
        break;
    }
    if (keyword == STAGE_DEFORM_VERTEXES && modifier == MODIFIER_WAVE)
        return {1, true};
    if (keyword == STAGE_DEFORM_VERTEXES && modifier == MODIFIER_MOVE)
        return {3, true};
    SLineShape shape;
    shape.wave = readsWave(keyword, modifier);
    if (modifier == MODIFIER_CONST && keyword == STAGE_RGB_GEN)
    {
        shape.parenthesis = true;
        shape.after = 3;
    }
    else if (modifier == MODIFIER_CONST && keyword == STAGE_ALPHA_GEN)
        shape.after = 1;
    return shape;
}

void takeWave(SStageModifier& record, const SStageLine& line, u32 first)
{
    record.waveFunction = line.waveFunction;
    record.base = line.numbers[first];
    record.amplitude = line.numbers[first + 1];
    record.phase = line.numbers[first + 2];
    record.frequency = line.numbers[first + 3];
}

/// The wave, colour and alpha words: what they do depends on the line's name.
void runSourceLine(const SStageLine& line, SStageModifier& record, SShaderSurface& surface, f64 t, STexTransform& m)
{
    const f32* n = line.numbers;
    record.waveFunction = WAVE_SIN;
    if (line.keyword == STAGE_DEFORM_VERTEXES)
    {
        switch (line.modifier)
        {
        case MODIFIER_WAVE:
            record.spread = n[0];
            takeWave(record, line, 1);
            deformWave(surface, record, t);
            return;
        case MODIFIER_MOVE:
            record.x = n[0];
            record.z = n[1];
            record.y = n[2];
            takeWave(record, line, 3);
            deformMove(surface, record, t);
            return;
        default:
            break;
        }
    }
    else if (line.modifier == MODIFIER_WAVE || line.modifier == MODIFIER_MOVE)
        takeWave(record, line, 0);

    switch (line.modifier)
    {
    case MODIFIER_STRETCH:
        takeWave(record, line, 0);
        stretchAboutCentre(m, record.waveValue(t));
        return;
    case MODIFIER_TURB:
        takeWave(record, line, 0);
        rotateAboutCentre(m, f64(record.frequency) * t);
        return;
    default:
        break;
    }
    if (line.keyword == STAGE_RGB_GEN)
    {
        record.colorSource = line.modifier;
        if (line.modifier == MODIFIER_CONST)
        {
            record.x = n[0];
            record.y = n[1];
            record.z = n[2];
        }
        record.colorWave = record;
        record.colorConstant[0] = record.x;
        record.colorConstant[1] = record.y;
        record.colorConstant[2] = record.z;
    }
    else if (line.keyword == STAGE_ALPHA_GEN)
    {
        record.alphaSource = line.modifier;
        if (line.modifier == MODIFIER_CONST)
            record.x = n[0];
        record.alphaWave = record;
        record.alphaConstant = record.x;
    }
}

void runLine(const SStageLine& line, SStageModifier& record, SShaderSurface& surface, f64 t, STexTransform& m)
{
    const f32* n = line.numbers;
    switch (line.modifier)
    {
    case MODIFIER_SCROLL:
        m.e = f64(n[0]) * t;
        m.f = f64(n[1]) * t;
        break;
    case MODIFIER_SCALE:
        m.a = n[0];
        m.d = n[1];
        break;
    case MODIFIER_ROTATE:
        rotateAboutCentre(m, f64(n[0]) * t);
        break;
    case MODIFIER_TRANSFORM:
        m = {n[0], n[1], n[2], n[3], n[4], n[5]};
        break;
    case MODIFIER_TEXTURE:
    case MODIFIER_LIGHTMAP:
    case MODIFIER_ENVIRONMENT:
        record.texCoordSource = line.modifier;
        break;
    case MODIFIER_DOLLAR_LIGHTMAP:
        record.texCoordSource = MODIFIER_LIGHTMAP;
        break;
    case MODIFIER_BULGE:
        record.base = n[0];
        record.amplitude = n[1];
        record.frequency = n[2];
        deformBulge(surface, record, t);
        break;
    case MODIFIER_NORMAL:
        record.amplitude = n[0];
        record.frequency = n[1];
        deformNormal(surface, record, t);
        break;
    case MODIFIER_AUTOSPRITE:
        deformAutosprite(surface, record, t);
        break;
    case MODIFIER_AUTOSPRITE2:
        deformAutosprite2(surface, record, t);
        break;
    case MODIFIER_EXACT_VERTEX:
    case MODIFIER_LIGHTING_SPECULAR:
        break;
    default:
        runSourceLine(line, record, surface, t, m);
        break;
    }
}

} // namespace

f32 readNumber(std::string_view text, u32& position)
{
    if (position >= text.size())
        return 0;
    f32 value = 0;
    const size_t read = core::parseFloat(text.substr(position), value);
    position += u32(read) + 1;
    return read ? value : 0;
}

void parseBlendFunc(std::string_view text, SStageBlend& blend)
{
    u32 position = 0;
    const s32 source = matchKeyword(text, position, BlendKeywords);
    if (source == NO_KEYWORD)
        return;
    const s32 destination = matchKeyword(text, position, BlendKeywords);

    auto set = [&blend](s32 type, std::optional<f32> param)
    {
        blend.materialType = type;
        if (param)
            blend.param = *param;
        blend.isTransparent = type != video::MATERIAL_SOLID;
    };
    const f32 alphaReference = 0.003921569f;
    // The short words stand for pairs of factors: filter for zero and source colour, add for one and one, blend
    // for source alpha and one minus source alpha.
    if ((source == BLEND_ZERO && destination == BLEND_SRC_COLOR) || source == BLEND_FILTER)
        set(video::MATERIAL_ONETEXTURE_BLEND, packedBlend(blend.modulate, BLEND_DST_COLOR, BLEND_ZERO));
    else if (source == BLEND_ONE && destination == BLEND_ZERO)
        set(video::MATERIAL_SOLID, std::nullopt);
    else if ((source == BLEND_ONE && destination == BLEND_ONE) || source == BLEND_ADD)
        set(video::MATERIAL_TRANSPARENT_ADD, std::nullopt);
    else if ((source == BLEND_SRC_ALPHA && destination == BLEND_ONE_MINUS_SRC_ALPHA) || source == BLEND_BLEND ||
             source == BLEND_GT0)
        set(video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL, alphaReference);
    else if (source == BLEND_GE128)
        set(video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL, 0.5f);
    // Only two factors make a blend word; anything else leaves the stage as it was.
    else if (isFactor(source) && isFactor(destination))
        set(video::MATERIAL_ONETEXTURE_BLEND, packedBlend(blend.modulate, source, destination));
}

core::array<SStageLine> readStageLines(const SKeyValueGroup& group)
{
    core::array<SStageLine> lines;
    for (const SKeyValue& pair : group.pairs)
    {
        SStageLine line;
        u32 position = 0;
        line.keyword = matchKeyword(pair.name, position, StageKeywords);
        if (line.keyword == NO_KEYWORD)
            continue;
        const std::string_view content = pair.content.view();
        position = 0;
        const s32 modifier = matchKeyword(content, position, ModifierKeywords);
        // Without a modifier word a line does nothing: a "tcmod" line multiplies by the identity.
        if (modifier == NO_KEYWORD)
            continue;
        line.modifier = ModifierKeywords.code(modifier);

        const SLineShape shape = shapeOf(line.keyword, line.modifier);
        u32 count = 0;
        for (; count < shape.before; ++count)
            line.numbers[count] = readNumber(content, position);
        if (shape.wave)
        {
            const s32 wave = matchKeyword(content, position, WaveKeywords);
            if (wave != NO_KEYWORD)
                line.waveFunction = WaveKeywords.code(wave);
            for (u32 k = 0; k < 4; ++k)
                line.numbers[count++] = readNumber(content, position);
        }
        if (shape.parenthesis)
            matchKeyword(content, position, Parentheses);
        for (u32 k = 0; k < shape.after; ++k)
            line.numbers[count++] = readNumber(content, position);
        lines.push_back(line);
    }
    return lines;
}

void animateStage(std::span<const SStageLine> lines, SStageTexture& texture, SShaderSurface& surface, f64 t,
                  core::matrix4& textureMatrix)
{
    if (texture.frequency != 0 && !texture.textures.empty())
    {
        const s64 frame = core::saturatingFloor<s64>(t * texture.frequency);
        const s64 count = s64(texture.textures.size());
        texture.currentIndex = u32(((frame % count) + count) % count);
    }

    SStageModifier record;
    STexTransform line, stageTransform;
    for (const SStageLine& stageLine : lines)
    {
        if (stageLine.keyword == STAGE_TCMOD)
            line = STexTransform();
        runLine(stageLine, record, surface, t, line);
        if (stageLine.keyword == STAGE_TCMOD)
            stageTransform = stageTransform.after(line);
    }
    // A repeating texture looks the same moved by whole textures, so the offset is kept within one: the
    // offsets that time makes grow without bound, until a float (or a driver's fixed point) loses them.
    if (texture.addressMode == video::TEXTURE_CLAMP_REPEAT)
    {
        stageTransform.e = core::cycleFraction(stageTransform.e);
        stageTransform.f = core::cycleFraction(stageTransform.f);
    }
    core::matrix4 m;
    m[0] = f32(stageTransform.a);
    m[1] = f32(stageTransform.b);
    m[4] = f32(stageTransform.c);
    m[5] = f32(stageTransform.d);
    m[8] = f32(stageTransform.e);
    m[9] = f32(stageTransform.f);
    textureMatrix = textureMatrix * m;
    generateColors(surface, record, t);
    generateAlpha(surface, record, t);
    generateTexCoords(surface, record, t);
}

} // namespace kel::scene::quake3
