/*
 * Checks the calculations behind one shader stage without a scene or a driver: waves, texture
 * matrices, colours, texture coordinates, deformations, blend words and the reading of numbers. A
 * helper wraps a few script lines into a shader, parses them and builds a working copy of some
 * level vertices. Running it at a time in seconds changes those vertices and the current texture
 * index in place and returns the texture matrix. Expected values are mostly written out from the
 * formulas, so a change of order, rounding or sign shows as a number.
 */
#include "kel/core/math.h"
#include "kel/scene/CMeshBuffer.h"
#include "scene/formats/quake3/CShaderTable.h"
#include "scene/formats/quake3/ScriptParser.h"
#include "scene/nodes/quake3/ShaderStage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace kel::scene::quake3
{
namespace
{

constexpr f32 TwoPi = 6.2831855f;

// The defaults can be told apart in a result: the colour is not white, and the second texture
// coordinates (0.5, 0.25) differ from the first.
video::SVertexTwoCoords vertex(core::vector3df position, core::vector3df normal = {0, 0, -1}, u32 color = 0x80112233,
                               core::vector2df uv = {0, 0}, core::vector2df uv2 = {0.5f, 0.25f})
{
    video::SVertexTwoCoords v;
    v.position = position;
    v.normal = normal;
    v.color = video::SColor(color);
    v.texCoords = uv;
    v.texCoords2 = uv2;
    return v;
}

/// A square of side 2 in the plane z = 0, facing -Z, its corners in order around it.
std::vector<video::SVertexTwoCoords> square(core::vector3df centre = {0, 0, 0})
{
    return {vertex(centre + core::vector3df(-1, -1, 0), {0, 0, -1}, 0x10203040, {0, 0}),
            vertex(centre + core::vector3df(1, -1, 0), {0, 0, -1}, 0x20304050, {1, 0}),
            vertex(centre + core::vector3df(1, 1, 0), {0, 0, -1}, 0x30405060, {1, 1}),
            vertex(centre + core::vector3df(-1, 1, 0), {0, 0, -1}, 0x40506070, {0, 1})};
}

/// One stage block of a shader, read from its lines, over a copy of `vertices` shifted by `offset`.
struct Stage
{
    explicit Stage(std::string_view text, std::vector<video::SVertexTwoCoords> vertices = square(),
                   core::vector3df offset = {0, 0, 0})
        : source(std::move(vertices))
    {
        // The table ends with this constructor while run reads the lines later, so they have to
        // stand on their own.
        CShaderTable table(nullptr);
        // The wrapping makes group 0 the name, group 1 the outer block and group 2 the stage under
        // test.
        parseShaderScript("s\n{\n{\n" + std::string(text) + "\n}\n}\n", table);
        lines = readStageLines(*table.get(0)->getGroup(2));
        // The working copy starts white, with texture coordinates (0, 0) and positions less the
        // offset. Another colour or coordinate found later was therefore written by the stage.
        for (const video::SVertexTwoCoords& v : source)
            work->vertices.push_back(video::SVertex(v.position - offset, v.normal, video::SColor(0xFFFFFFFF), {}));
        surface.source = source;
        // The span points into the work buffer's array, so no vertex may be added after this.
        surface.work = std::span(work->vertices.pointer(), work->vertices.size());
        surface.workBuffer = work.get();
        surface.centreOffset = offset;
    }

    // Works at t seconds and changes the working vertices in place, so the tests that deform use a
    // fresh Stage for each run.
    core::matrix4 run(f64 t)
    {
        core::matrix4 matrix;
        animateStage(lines, texture, surface, t, matrix);
        return matrix;
    }
    const video::SVertex& at(u32 i) const { return work->vertices[i]; }

    std::vector<video::SVertexTwoCoords> source;
    core::array<SStageLine> lines;
    SStageTexture texture;
    RefPtr<CMeshBuffer<video::SVertex>> work = makeRef<CMeshBuffer<video::SVertex>>();
    SShaderSurface surface;
};

void expectNear(const core::vector3df& actual, const core::vector3df& expected, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

TEST(ShaderWave, FunctionsOfTheFractionOfTime)
{
    struct SCase
    {
        s32 function;
        f32 t, expected;
    } cases[] = {
        {WAVE_SQUARE, 0.25f, 1},
        {WAVE_SQUARE, 0.75f, -1},
        {WAVE_TRIANGLE, 0, -1},
        {WAVE_TRIANGLE, 0.5f, 1},
        {WAVE_TRIANGLE, 0.75f, 0},
        {WAVE_SAWTOOTH, 1.25f, 0.25f},
        {WAVE_INVERSE_SAWTOOTH, 1.25f, 0.75f},
        {WAVE_SIN, 0.25f, 1},
        {WAVE_COS, 0.5f, -1},
        {0x38, 0.3f, 0},
    };
    for (const SCase& c : cases)
    {
        // Base, amplitude, phase and frequency keep their defaults, so the bare function shows.
        // The triangle rises from -1 at 0 to 1 at 0.5 and is back at 0 by 0.75.
        SWave wave;
        wave.waveFunction = c.function;
        EXPECT_NEAR(wave.waveValue(c.t), c.expected, 1e-6f) << c.function << " at " << c.t;
    }
    SWave shifted;
    shifted.waveFunction = WAVE_SAWTOOTH;
    shifted.base = 2;
    shifted.amplitude = 4;
    shifted.phase = 0.5f;
    shifted.frequency = 0.5f;
    // The phase is added to the time before the frequency multiplies: (0.25 + 0.5) x 0.5 = 0.375.
    // Added afterwards it would give 0.625.
    EXPECT_NEAR(shifted.waveValue(0.25f), 2 + 4 * 0.375f, 1e-6f);
}

TEST(ShaderWave, NoiseFollowsItsRecurrenceAcrossDraws)
{
    // The low 15 bits of the state follow the recurrence on their own, so each value predicts the next.
    auto lowBits = [](f32 value) { return u32(std::lround((value + 1.0f) * 16383.0f)); };
    // The generator's state outlives a single test, so the prediction starts from a drawn value
    // and not from a fixed seed.
    u32 expected = lowBits(nextNoise());
    SWave noise;
    noise.waveFunction = WAVE_NOISE;
    for (u32 i = 0; i < 50; ++i)
    {
        expected = (expected * 3631u + 1u) & 0x7FFF;
        // Odd steps call nextNoise and even ones evaluate a noise wave. Both must draw from the
        // same state, or the prediction breaks.
        const f32 value = i % 2 ? nextNoise() : noise.waveValue(0.5f);
        EXPECT_EQ(lowBits(value), expected);
        // The scale, about 1/16383, is given by its bits because the values are compared exactly.
        // It maps states 0 to 32767 onto -1 up to about 1.
        EXPECT_EQ(value, f32(expected) * std::bit_cast<f32>(u32(0x38800200)) - 1.0f);
    }
}

TEST(ShaderStage, TextureMatricesOfTcmodLines)
{
    // Elements 0, 4 and 8 make u' = m0 u + m4 v + m8, and 1, 5 and 9 make v' likewise. Rotation
    // and stretch work about the centre (0.5, 0.5): a stretch wave of 1.5 scales by 1 / 1.5 =
    // 0.667 and so needs the offset 0.5 - 0.333 = 0.167.
    struct SCase
    {
        const c8* lines;
        f32 t;
        std::vector<std::pair<u32, f32>> elements;
    } cases[] = {
        {"tcmod scroll 0.5 0", 3, {{8, 1.5f}, {9, 0}, {0, 1}}},
        {"tcmod rotate 90", 1, {{0, 0}, {1, 1}, {4, -1}, {5, 0}, {8, 1}, {9, 0}}},
        {"tcmod stretch sin 1 0.5 0 1", 0, {{0, 1}, {5, 1}, {8, 0}}},
        {"tcmod stretch sin 1 0.5 0 1", 0.25f, {{0, 0.6666667f}, {5, 0.6666667f}, {8, 0.1666667f}, {9, 0.1666667f}}},
        // Without a function word the four numbers are base, amplitude, phase and frequency: 0.5 degrees a second.
        {"tcmod turb 0 0.25 0 0.5", 10, {{0, std::cos(0.087266463f)}, {1, std::sin(0.087266463f)}}},
        {"tcmod transform 1 2 3 4 5 6", 0, {{0, 1}, {1, 2}, {4, 3}, {5, 4}, {8, 5}, {9, 6}}},
        // Later lines apply first: u' = 2 (u + 0.5 t).
        {"tcmod scale 2 2\ntcmod scroll 0.5 0", 1, {{0, 2}, {8, 1}}},
        {"tcmod scroll 0.5 0\ntcmod scale 2 2", 1, {{0, 2}, {8, 0.5f}}},
        // Lines of other names build no matrix.
        {"rgbgen scroll 1 1\nmap textures/x.tga\ntcmod spin 3", 1, {{8, 0}, {0, 1}}},
        // Missing numbers read as 0.
        {"tcmod scroll 2", 1, {{8, 2}, {9, 0}}},
    };
    for (const SCase& c : cases)
    {
        Stage stage(c.lines);
        const core::matrix4 m = stage.run(c.t);
        for (const auto& [index, value] : c.elements)
        {
            // A repeating texture moved by whole textures looks the same: the offsets count modulo 1.
            const bool offset = index == 8 || index == 9;
            const f32 actual = offset ? m[index] - std::floor(m[index]) : m[index];
            const f32 expected = offset ? value - std::floor(value) : value;
            EXPECT_NEAR(actual, expected, 1e-5f) << c.lines << " [" << index << "] at " << c.t;
        }
    }
}

TEST(ShaderStage, HoursOfTimeGiveWhatTheFirstSecondsGive)
{
    // Ten hours move each of these by whole textures, turns and cycles: matrix, colours and positions come back.
    const f64 tenHours = 36000;
    const c8* stages[] = {
        "tcmod scroll 0.5 0.25",
        "tcmod rotate 90",
        "tcmod turb 0 0.25 0 0.5",
        "tcmod stretch sin 1 0.5 0 1",
        "tcmod scale 2 2\ntcmod scroll 0.5 0\ntcmod rotate 30",
        "rgbgen wave sin 0.5 0.5 0 0.25\nalphagen wave triangle 0.5 0.5 0.1 0.5",
        "deformvertexes wave 4 sin 0 2 0 1",
        "deformvertexes bulge 2 3 5",
        "deformvertexes move 1 2 3 sin 0 10 0 1",
        "deformvertexes normal 0.5 2",
    };
    for (const c8* lines : stages)
    {
        Stage early(lines), late(lines);
        const core::matrix4 a = early.run(1.3), b = late.run(tenHours + 1.3);
        for (u32 i : {0u, 1u, 4u, 5u, 8u, 9u})
            EXPECT_NEAR(b[i], a[i], 1e-5f) << lines << " [" << i << "]";
        for (u32 v = 0; v < 4; ++v)
        {
            expectNear(late.at(v).position, early.at(v).position);
            expectNear(late.at(v).normal, early.at(v).normal);
            EXPECT_EQ(late.at(v).color, early.at(v).color) << lines;
        }
    }

    Stage animated("");
    for (u32 k = 0; k < 3; ++k)
        animated.texture.textures.push_back(nullptr);
    // 2 x 36,001.3 is 72,002.6, and 72,002 modulo 3 is 2, the same as for 1.3 s. The null textures
    // matter here by their number alone.
    animated.texture.frequency = 2;
    animated.run(tenHours + 1.3);
    EXPECT_EQ(animated.texture.currentIndex, 2u) << "floor(2 x 1.3) modulo 3";
}

TEST(ShaderStage, ColourAndAlphaSources)
{
    // Numbers become bytes in different ways. A constant colour rounds, so 0.5 gives 0x80, and is
    // not clamped: 2 x 255 = 510 keeps its low byte 0xFE. Waves and constant alpha drop the
    // fraction, so 0.5 gives 0x7F, and waves are clamped first, so 1.2 gives 0xFF and -2 gives 0.
    struct SCase
    {
        const c8* lines;
        f32 t;
        u32 first, last;
    } cases[] = {
        {"", 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"rgbgen const ( 0 1 0 )", 0, 0xFF00FF00, 0xFF00FF00},
        {"rgbgen const 1 0.5 0", 0, 0xFFFF8000, 0xFFFF8000},
        {"rgbgen const 2 0 0", 0, 0xFFFE0000, 0xFFFE0000},
        {"rgbgen wave square 0.5 0 0 1", 0, 0xFF7F7F7F, 0xFF7F7F7F},
        {"rgbgen wave square 0 2 0 1", 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"rgbgen wave square 0 2 0 1", 0.75f, 0xFF000000, 0xFF000000},
        {"rgbgen exactvertex", 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"rgbgen lightingspecular", 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"rgbgen identitylighting", 0, 0xFF7F7F7F, 0xFF7F7F7F},
        {"rgbgen vertex", 0, 0x10203040, 0x40506070},
        {"rgbgen identity\nalphagen vertex", 0, 0x10FFFFFF, 0x40FFFFFF},
        {"alphagen const 0.5", 0, 0x7FFFFFFF, 0x7FFFFFFF},
        {"alphagen const 1", 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"rgbgen const 0 0 1\nalphagen wave square 1.2 0 0 1", 0, 0xFF0000FF, 0xFF0000FF},
        {"alphagen wave square -1 0 0 1", 0, 0x00FFFFFF, 0x00FFFFFF},
        {"alphagen lightingspecular", 0, 0xFFFFFFFF, 0xFFFFFFFF},
        // Each source keeps its own wave and constants against later lines of the stage.
        {"rgbgen wave square 0.5 0 0 1\ntcmod stretch square 0 1 0 1\nalphagen wave square 0.25 0 0 1", 0, 0x3F7F7F7F,
         0x3F7F7F7F},
        {"rgbgen const 1 0 0\nalphagen const 0.5\ndeformvertexes move 0 0 0 sin 0 0 0 1", 0, 0x7FFF0000, 0x7FFF0000},
    };
    for (const SCase& c : cases)
    {
        Stage stage(c.lines);
        stage.run(c.t);
        EXPECT_EQ(stage.at(0).color.color, c.first) << c.lines;
        EXPECT_EQ(stage.at(3).color.color, c.last) << c.lines;
    }
}

TEST(ShaderStage, TextureCoordinateSources)
{
    Stage plain("tcmod scroll 1 1");
    // The scroll goes into the returned matrix, while the vertices keep the level's own
    // coordinates.
    plain.run(2);
    EXPECT_EQ(plain.at(2).texCoords, core::vector2df(1, 1));

    for (const c8* lines : {"map $lightmap", "tcgen lightmap"})
    {
        Stage lightmap(lines);
        lightmap.run(0);
        EXPECT_EQ(lightmap.at(1).texCoords, core::vector2df(0.5f, 0.25f)) << lines;
    }

    // Environment mapping looks up the half vector between the view and the normal: straight on, the centre.
    for (const c8* lines : {"tcgen environment", "rgbgen environment"})
    {
        Stage environment(lines, {vertex({0, 0, 0}, {0, 0, -1})});
        // From straight in front the half vector is the normal itself. Its X and Y are 0, and (0 +
        // 1) / 2 = 0.5 for both.
        environment.surface.camera = core::vector3df(0, 0, -10);
        environment.run(0);
        EXPECT_EQ(environment.at(0).texCoords, core::vector2df(0.5f, 0.5f)) << lines;
    }
    Stage side("tcgen environment", {vertex({0, 0, 0}, {0, 0, -1})});
    side.surface.camera = core::vector3df(10, 0, -10);
    side.run(0);
    // The half vector of (1, 0, -1)/sqrt 2 and (0, 0, -1), seen through the identity view.
    const f32 length = std::sqrt(std::pow(1 / std::sqrt(2.0f), 2.0f) + std::pow(1 + 1 / std::sqrt(2.0f), 2.0f));
    // In numbers: 0.7071 / 1.8478 = 0.3827, and (0.3827 + 1) / 2 is about 0.691.
    EXPECT_NEAR(side.at(0).texCoords.X, (1 / std::sqrt(2.0f) / length + 1) * 0.5f, 1e-6f);
    EXPECT_NEAR(side.at(0).texCoords.Y, 0.5f, 1e-6f);

    // The level has (1, 1) at corner 2, so (0, 0) is the value the constructor put there: without
    // a camera nothing is written.
    Stage noCamera("tcgen environment");
    noCamera.run(0);
    EXPECT_EQ(noCamera.at(2).texCoords, core::vector2df(0, 0)) << "left as it was";
}

TEST(ShaderStage, AnimatedMapsStepWithTheirFrequency)
{
    Stage stage("");
    stage.texture.textures.push_back(nullptr);
    stage.texture.textures.push_back(nullptr);
    stage.texture.textures.push_back(nullptr);
    // The index is floor(2 t) modulo 3: 0.49 s gives floor(0.98) = 0, and 1.5 s gives 3 modulo 3 =
    // 0.
    stage.texture.frequency = 2;
    for (const auto& [t, index] : std::vector<std::pair<f32, u32>>{{0, 0}, {0.49f, 0}, {0.5f, 1}, {1, 2}, {1.5f, 0}})
    {
        stage.run(t);
        EXPECT_EQ(stage.texture.currentIndex, index) << t;
    }
}

TEST(ShaderStage, MoveAndWaveDeformationsChain)
{
    // move takes its numbers as x, z, y.
    Stage move("deformvertexes move 1 2 3 sin 0 10 0 1");
    move.run(0.25f);
    expectNear(move.at(0).position, core::vector3df(-1, -1, 0) + core::vector3df(1, 3, 2) * 10);
    // The stage also has to bring the buffer's box up to date: at a quarter cycle the wave is 10,
    // and corner (1, 1, 0) ends at (11, 31, 20).
    expectNear(move.work->getBoundingBox().MaxEdge, core::vector3df(11, 31, 20));

    // Along the normal by the wave, whose phase grows with the level position over the spread.
    Stage wave("deformvertexes wave 4 sin 0 2 0 1", square({5, 0, 0}), {5, 0, 0});
    wave.run(0);
    // Corner 0 is at (4, -1, 0) in the level, which is 3 / 4 = 0.75 of a cycle. The wave is -2
    // there, so the corner moves against its normal to z = 2.
    for (u32 i = 0; i < 4; ++i)
    {
        const core::vector3df level = wave.source[i].position;
        const f32 v = 2 * std::sin(std::fmod((level.X + level.Y + level.Z) / 4, 1.0f) * TwoPi);
        expectNear(wave.at(i).position, level - core::vector3df(5, 0, 0) + core::vector3df(0, 0, -v));
    }

    // A second line starts from the first one's result with its own spread.
    Stage twice("deformvertexes wave 4 square 1 0 0 1\ndeformvertexes wave 8 square 0 2 0 1");
    // The first line moves corner 2 by 1 along -Z and the second by another 2, since the corner
    // falls in the upper half of the square wave: together z = -3.
    twice.run(0);
    expectNear(twice.at(2).position, core::vector3df(1, 1, -3));
}

TEST(ShaderStage, WavePhaseFollowsTheLevelNotTheNodeOffset)
{
    // The same level vertex in two buffers centred differently moves the same way.
    Stage a("deformvertexes wave 3 sin 0 1 0 0.3", {vertex({2, 1, 0})}, {0, 0, 0});
    // The working position here is (-5, 5, -2). A phase taken from its sum, -2 instead of the
    // level's 3, would move the vertex differently.
    Stage b("deformvertexes wave 3 sin 0 1 0 0.3", {vertex({2, 1, 0})}, {7, -4, 2});
    a.run(1.3f);
    b.run(1.3f);
    expectNear(a.at(0).position, b.at(0).position + core::vector3df(7, -4, 2));
}

TEST(ShaderStage, NormalAndBulgeDeformations)
{
    Stage normal("deformvertexes normal 0.5 2");
    normal.run(0.1f);
    // For this corner, (1, -1, 0) with normal (0, 0, -1), both angles are at 0.2 of a cycle: (1 +
    // 0 + 0.1) x 2 = 2.2 and (0 - 1 + 0.1) x 2 + 2 = 0.2.
    const video::SVertexTwoCoords& v = normal.source[1];
    const f32 lat = std::atan2(v.position.X, v.position.Y) +
                    0.5f * std::sin(std::fmod((v.position.X + v.position.Z + 0.1f) * 2, 1.0f) * TwoPi);
    const f32 lng = v.normal.Y + 0.5f * std::sin(std::fmod((v.normal.X + v.normal.Z + 0.1f) * 2 + 2, 1.0f) * TwoPi);
    expectNear(normal.at(1).normal, {std::cos(lat) * std::sin(lng), std::sin(lat) * std::sin(lng), std::cos(lng)});
    EXPECT_EQ(normal.at(1).position, v.position) << "positions stay";

    // Width plus the height-scaled wave along the normal, its phase from U over the width.
    Stage bulge("deformvertexes bulge 2 3 4");
    bulge.run(0.5f);
    // With U = 1 the phase is (0.5 + 0.2) x 4 = 2.8, fraction 0.8, sine -0.951. The offset is 2 -
    // 2.853 = -0.853, which takes the corner to z = 0.853.
    const f32 u = bulge.source[1].texCoords.X;
    const f32 offset = 2 + 3 * std::sin(std::fmod((u / 2 + 0.4f * 0.5f) * 4, 1.0f) * TwoPi);
    expectNear(bulge.at(1).position, bulge.source[1].position + core::vector3df(0, 0, -offset));
}

TEST(ShaderStage, AutospriteTurnsQuadsToTheCamera)
{
    // Turned away by 90 degrees: the square stands in the plane x = 0, facing +X; the camera is on -Z.
    std::vector<video::SVertexTwoCoords> side;
    // X and Z change places, which turns the square on its side with its centre still at the
    // origin, so a corner's length is its distance from that centre.
    for (const video::SVertexTwoCoords& v : square())
        side.push_back(vertex({0, v.position.Y, v.position.X}, {1, 0, 0}));
    Stage sprite("deformvertexes autosprite", side);
    sprite.surface.camera = core::vector3df(0, 0, -50);
    sprite.run(0);
    for (u32 i = 0; i < 4; ++i)
    {
        expectNear(sprite.at(i).normal, {0, 0, -1});
        EXPECT_NEAR(sprite.at(i).position.Z, 0, 1e-5f);
        EXPECT_NEAR(sprite.at(i).position.getLength(), std::sqrt(2.0f), 1e-5f) << "turned about its centre";
    }

    // Already facing the camera: the quad stays as the level has it, less the offset.
    Stage facing("deformvertexes autosprite", square({3, 0, 0}), {1, 1, 1});
    // The camera is in level coordinates like the source, straight ahead of the centre (3, 0, 0).
    // Measured from the working centre (2, -1, -1) it would be off to the side, and the quad would
    // tilt.
    facing.surface.camera = core::vector3df(3, 0, -50);
    facing.run(0);
    for (u32 i = 0; i < 4; ++i)
        expectNear(facing.at(i).position, facing.source[i].position - core::vector3df(1, 1, 1));
}

TEST(ShaderStage, Autosprite2KeepsTheLongAxis)
{
    // A beam 8 long on Y and 2 wide on Z, facing +X; the camera looks from -Z.
    std::vector<video::SVertexTwoCoords> beam = {vertex({0, -4, -1}, {1, 0, 0}), vertex({0, 4, -1}, {1, 0, 0}),
                                                 vertex({0, 4, 1}, {1, 0, 0}), vertex({0, -4, 1}, {1, 0, 0})};
    // The beam may turn about its long side alone, which is enough to bring the normal to -Z
    // without changing a Y.
    Stage sprite("deformvertexes autosprite2", beam);
    sprite.surface.camera = core::vector3df(0, 0, -50);
    sprite.run(0);
    for (u32 i = 0; i < 4; ++i)
    {
        expectNear(sprite.at(i).normal, {0, 0, -1});
        EXPECT_NEAR(sprite.at(i).position.Y, beam[i].position.Y, 1e-5f) << "the long axis stays";
    }

    Stage noCamera("deformvertexes autosprite2", beam);
    noCamera.run(0);
    EXPECT_EQ(noCamera.at(0).position, beam[0].position);
}

TEST(ShaderBlend, FunctionsAndTheirMaterials)
{
    struct SCase
    {
        const c8* blend;
        const c8* alpha;
        s32 type;
        // The parameter holds packed factors in some rows and a plain float in others, so it is
        // compared by its bits.
        u32 paramBits;
        u32 transparent;
    } cases[] = {
        {"", "", 0, 0, 0},
        {"gl_one gl_zero", "", 0, 0, 0},
        {"gl_dst_color gl_zero", "", 23, 0x2120, 1},
        {"gl_zero gl_src_color", "", 23, 0x2120, 1},
        {"filter", "", 23, 0x2120, 1},
        {"gl_one_minus_dst_color gl_one", "", 23, 0x2131, 1},
        {"gl_one gl_one", "", 12, 0, 1},
        {"add", "", 12, 0, 1},
        {"gl_src_alpha gl_one_minus_src_alpha", "", 13, std::bit_cast<u32>(0.003921569f), 1},
        {"blend", "", 13, std::bit_cast<u32>(0.003921569f), 1},
        {"", "ge128", 13, std::bit_cast<u32>(0.5f), 1},
        {"gl_one gl_zero", "gt0", 13, std::bit_cast<u32>(0.003921569f), 1},
        // Only two factor words make a blend word.
        {"gl_src_alpha add", "", 0, 0, 0},
        {"gl_one", "", 0, 0, 0},
        {"gl_one_minus_src_alpha gl_src_alpha_sat", "", 23, 0x217A, 1},
        {"nonsense gl_one", "", 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SStageBlend blend;
        // Blend and alpha words go through the same parser into one result, blend first. So gt0
        // replaces the outcome of gl_one gl_zero, and an empty text changes nothing.
        parseBlendFunc(c.blend, blend);
        parseBlendFunc(c.alpha, blend);
        EXPECT_EQ(blend.materialType, c.type) << c.blend << " / " << c.alpha;
        EXPECT_EQ(std::bit_cast<u32>(blend.param), c.paramBits) << c.blend << " / " << c.alpha;
        EXPECT_EQ(blend.isTransparent, c.transparent) << c.blend << " / " << c.alpha;
        EXPECT_EQ(blend.modulate, 1u);
    }
}

TEST(ShaderStage, NumbersAreReadWhereTheyStand)
{
    // Reading moves the position past the number and one character more: 0.5 takes three
    // characters, so 0 becomes 4. It can therefore pass the end, from 4 to 6 in a text of five,
    // and a start at or beyond the end must read 0 and stay put. Leading spaces are not skipped.
    struct SCase
    {
        const c8* text;
        u32 position;
        f32 value;
        u32 after;
    } cases[] = {
        {"0.5 1", 0, 0.5f, 4}, {"0.5 1", 4, 1, 6}, {"-2e1 x", 0, -20, 5}, {" 3", 0, 0, 1},
        {"x", 0, 0, 1},        {"7", 1, 0, 1},     {"7", 9, 0, 9},
    };
    for (const SCase& c : cases)
    {
        u32 position = c.position;
        EXPECT_EQ(readNumber(c.text, position), c.value) << c.text;
        EXPECT_EQ(position, c.after) << c.text;
    }
}

} // namespace
} // namespace kel::scene::quake3
