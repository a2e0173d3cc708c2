#pragma once

// The word lists of the shader language. A word's code is its place in its list plus the list's base.

#include "kel/core/types.h"

#include <array>
#include <span>
#include <string_view>

namespace kel::scene::quake3
{

/// An ordered list of lower-case words and the code of its first word.
struct SKeywordList
{
    std::span<const std::string_view> words;
    s32 base = 0;

    /// The code of the word at `index` of the list.
    s32 code(s32 index) const { return base + index; }
};

/// The answer of `matchKeyword` when no word of the list stands at the position.
inline constexpr s32 NO_KEYWORD = -2;

/// The names of the stage lines that the shader node interprets.
enum EStageKeyword : s32
{
    STAGE_TCMOD = 0,
    STAGE_DEFORM_VERTEXES,
    STAGE_RGB_GEN,
    STAGE_TC_GEN,
    STAGE_MAP,
    STAGE_ALPHA_GEN,
};

/// The first word of a stage line's content.
enum EModifierCode : s32
{
    MODIFIER_SCROLL = 0x11,
    MODIFIER_SCALE,
    MODIFIER_ROTATE,
    MODIFIER_STRETCH,
    MODIFIER_TURB,
    MODIFIER_WAVE,
    MODIFIER_IDENTITY,
    MODIFIER_VERTEX,
    MODIFIER_TEXTURE,
    MODIFIER_LIGHTMAP,
    MODIFIER_ENVIRONMENT,
    MODIFIER_DOLLAR_LIGHTMAP,
    MODIFIER_BULGE,
    MODIFIER_AUTOSPRITE,
    MODIFIER_AUTOSPRITE2,
    MODIFIER_TRANSFORM,
    MODIFIER_EXACT_VERTEX,
    MODIFIER_CONST,
    MODIFIER_LIGHTING_SPECULAR,
    MODIFIER_MOVE,
    MODIFIER_NORMAL,
    MODIFIER_IDENTITY_LIGHTING,
};

/// The periodic functions of a wave description.
enum EWaveFunction : s32
{
    WAVE_SIN = 0x31,
    WAVE_COS,
    WAVE_SQUARE,
    WAVE_TRIANGLE,
    WAVE_SAWTOOTH,
    WAVE_INVERSE_SAWTOOTH,
    WAVE_NOISE,
};

/// The words of "blendfunc" and "alphafunc" lines; the first eleven are the blend factors in the numbering
/// of the packed blend word.
enum EBlendWord : s32
{
    BLEND_ZERO = 0,
    BLEND_ONE,
    BLEND_DST_COLOR,
    BLEND_ONE_MINUS_DST_COLOR,
    BLEND_SRC_COLOR,
    BLEND_ONE_MINUS_SRC_COLOR,
    BLEND_SRC_ALPHA,
    BLEND_ONE_MINUS_SRC_ALPHA,
    BLEND_DST_ALPHA,
    BLEND_ONE_MINUS_DST_ALPHA,
    BLEND_SRC_ALPHA_SATURATE,
    BLEND_ADD,
    BLEND_FILTER,
    BLEND_BLEND,
    BLEND_GE128,
    BLEND_GT0,
};

namespace keyword_words
{
inline constexpr std::array<std::string_view, 6> stage{"tcmod", "deformvertexes", "rgbgen", "tcgen", "map", "alphagen"};
inline constexpr std::array<std::string_view, 22> modifier{
    "scroll",      "scale",           "rotate", "stretch",          "turb",
    "wave",        "identity",        "vertex", "texture",          "lightmap",
    "environment", "$lightmap",       "bulge",  "autosprite",       "autosprite2",
    "transform",   "exactvertex",     "const",  "lightingspecular", "move",
    "normal",      "identitylighting"};
inline constexpr std::array<std::string_view, 7> wave{
    "sin", "cos", "square", "triangle", "sawtooth", "inversesawtooth", "noise"};
inline constexpr std::array<std::string_view, 16> blend{"gl_zero",
                                                        "gl_one",
                                                        "gl_dst_color",
                                                        "gl_one_minus_dst_color",
                                                        "gl_src_color",
                                                        "gl_one_minus_src_color",
                                                        "gl_src_alpha",
                                                        "gl_one_minus_src_alpha",
                                                        "gl_dst_alpha",
                                                        "gl_one_minus_dst_alpha",
                                                        "gl_src_alpha_sat",
                                                        "add",
                                                        "filter",
                                                        "blend",
                                                        "ge128",
                                                        "gt0"};
inline constexpr std::array<std::string_view, 3> cull{"none", "disable", "twosided"};
} // namespace keyword_words

inline constexpr SKeywordList StageKeywords{keyword_words::stage, STAGE_TCMOD};
inline constexpr SKeywordList ModifierKeywords{keyword_words::modifier, MODIFIER_SCROLL};
inline constexpr SKeywordList WaveKeywords{keyword_words::wave, WAVE_SIN};
inline constexpr SKeywordList BlendKeywords{keyword_words::blend, BLEND_ZERO};
inline constexpr SKeywordList CullKeywords{keyword_words::cull, 0};

/// The index in `list` of the first word that stands at `position` of `text` and is followed by a space or
/// the end of the text, or `NO_KEYWORD`. On a match `position` moves past the word and the character after
/// it. Case-sensitive: script texts are lower case already.
inline s32 matchKeyword(std::string_view text, u32& position, const SKeywordList& list)
{
    for (size_t i = 0; i < list.words.size(); ++i)
    {
        const std::string_view word = list.words[i];
        const size_t end = size_t(position) + word.size();
        if (end > text.size() || (end < text.size() && text[end] != ' '))
            continue;
        if (text.substr(position, word.size()) == word)
        {
            position = u32(end + 1);
            return s32(i);
        }
    }
    return NO_KEYWORD;
}

} // namespace kel::scene::quake3
