/*
 * Reads the materials and animations of an .x file. A material list gives each triangle of its
 * mesh a material index and gathers copies of the materials in the record. Animation keys go first
 * into an `AnimationKeys` and reach the joint when the whole animation has been read, since the
 * reference naming the joint may follow the keys. Each loop over child objects ends at its closing
 * brace and fails if the data ends first.
 */
#include "scene/formats/x/XFileParser.h"

#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/mesh/CSkinnedMesh.h"

namespace kel::scene::x
{

// The keys of one "Animation" object, held until its joint is known.
struct XFileParser::AnimationKeys
{
    std::vector<SPositionKeyframe> positions;
    std::vector<SScaleKeyframe> scales;
    std::vector<SRotationKeyframe> rotations;
    // Matrix keys bring a scale, kept as a key only when one of them is not 1.
    std::vector<SScaleKeyframe> matrixScales;
};

namespace
{

// A rotation in the form of the joint matrices, which are the transpose of `core::quaternion::getMatrix`; a
// zero quaternion, which has no direction, is the identity.
core::quaternion keyRotation(f32 x, f32 y, f32 z, f32 w)
{
    core::quaternion q(x, y, z, w);
    return q.dotProduct(q) == 0.0f ? core::quaternion() : q.normalize();
}

// Splits a key matrix into its axis scale and the rotation of the unscaled axes.
void splitMatrix(const core::matrix4& matrix, core::vector3df& scale, core::quaternion& rotation)
{
    scale = matrix.getScale();
    core::matrix4 unscaled = matrix;
    const f32 columns[3] = {scale.X, scale.Y, scale.Z};
    // Each axis is divided by its own length: a scale of (2, 1, 1) halves elements 0 to 2 and
    // leaves the others. An axis of length zero is left alone to avoid dividing by zero.
    for (u32 c = 0; c < 3; ++c)
        if (columns[c] != 0.0f)
            for (u32 r = 0; r < 3; ++r)
                unscaled[4 * c + r] /= columns[c];
    const core::quaternion q(unscaled);
    // A quaternion holding a NaN does not equal itself and is replaced by the identity. Negating
    // X, Y and Z inverts the rotation, which gives the transposed form that the joint matrices
    // use.
    rotation = q == q ? keyRotation(-q.X, -q.Y, -q.Z, q.W) : core::quaternion();
}

} // namespace

bool XFileParser::parseMaterial(video::SMaterial& material, bool headRead)
{
    if (!headRead && !in_.readObjectHead())
        return fail("No opening brace in Mesh Material found in .x file");
    in_.readColorRGBA(material.DiffuseColor);
    in_.skipOneSemicolon();
    material.Shininess = in_.readFloat();
    in_.readColorRGB(material.SpecularColor);
    in_.skipOneSemicolon();
    in_.readColorRGB(material.EmissiveColor);
    in_.skipOneSemicolon();

    // Textures fill the layers in order; a normal map takes layer 1 and the textures go around it.
    bool used[video::MATERIAL_MAX_TEXTURES] = {};
    // Textures A and B alone take layers 0 and 1 and make the material a lightmap. With a normal
    // map between them, A takes 0, the map 1 and B 2, and the type is left alone.
    u32 textureCount = 0;
    bool normalMapped = false;
    while (true)
    {
        const std::string_view token = in_.nextToken();
        if (token.empty())
            return fail("Unexpected ending found in Mesh Material in .x file.");
        if (token == "}")
            return true;
        const core::stringc word(token);
        const bool normalMap = word.equalsIgnoreCase("NormalmapFilename");
        if (!normalMap && !word.equalsIgnoreCase("TextureFilename"))
        {
            if (!skipUnknown(token, token == "{" ? nullptr : "Unknown data object in material in .x file"))
                return false;
            continue;
        }
        core::stringc name;
        if (!parseTextureFilename(name))
            return false;
        // A texture that was not found still takes its layer as null, so the ones after it keep
        // their places.
        video::ITexture* texture = findTexture(name);
        if (normalMap)
        {
            material.TextureLayer[1].Texture = texture;
            used[1] = normalMapped = true;
            // Counts the layer the normal map has just taken, so the next texture brings the count
            // to 3.
            if (textureCount == 1)
                textureCount = 2;
            continue;
        }
        // Textures that find none of these layers free are dropped.
        for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES && layer < 4; ++layer)
            if (!used[layer])
            {
                material.TextureLayer[layer].Texture = texture;
                used[layer] = true;
                break;
            }
        // Only the second texture triggers this, and only if no normal map came before it.
        if (++textureCount == 2 && !normalMapped)
            material.MaterialType = video::MATERIAL_LIGHTMAP;
    }
}

bool XFileParser::parseTextureFilename(core::stringc& name)
{
    if (!in_.readObjectHead())
        return fail("No opening brace in Texture filename found in x file");
    if (!in_.readQuotedString(name))
        return fail("Unknown syntax while reading texture filename string in x file");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in Texture filename found in x file");
    return true;
}

video::ITexture* XFileParser::findTexture(const core::stringc& name)
{
    // Without a driver, a file system or a name the layer stays empty, and the material is still
    // read.
    video::IVideoDriver* driver = manager_ ? manager_->getVideoDriver() : nullptr;
    if (!driver || !fileSystem_ || name.empty())
        return nullptr;
    // As written, else next to the file, else by its bare name; the file system opens only archive entries
    // and regular files, whatever the name says.
    if (fileSystem_->fileExists(name))
        return driver->getTexture(name);
    const io::path baseName = fileSystem_->getBaseName(name, true);
    // `directory_` has to end in a slash, because the name is appended directly.
    const io::path beside = directory_ + baseName;
    if (fileSystem_->fileExists(beside))
        return driver->getTexture(beside);
    return driver->getTexture(baseName);
}

bool XFileParser::parseMeshMaterialList(SXMeshRecord& record)
{
    if (!in_.readObjectHead())
        return fail("No opening brace in Mesh Material List found in x file");
    in_.readInt(); // the material count, which the objects below give anyway
    const u32 indexCount = in_.readInt();
    if (!fits(indexCount, 1))
        return false;
    // `parseMesh` adds a face's indices and its entry in `faceIndexCounts` together, so the loop
    // below fills exactly this many triangles.
    record.triangleMaterials.resize(record.indices.size() / 3);
    u32 current = 0;
    size_t triangle = 0;
    for (size_t face = 0; face < record.faceIndexCounts.size(); ++face)
    {
        // A list shorter than the faces repeats its last index, so a single index covers the whole
        // mesh. For a quad and a triangle with indices 1 and 0 the triangles get 1, 1, 0.
        if (face < indexCount)
            current = in_.readInt();
        for (u32 t = 0; t < record.faceIndexCounts[face] / 3; ++t)
            record.triangleMaterials[triangle++] = current;
    }
    // Indices beyond the faces are read and dropped.
    for (size_t face = record.faceIndexCounts.size(); face < indexCount; ++face)
        in_.readInt();
    in_.skipOneSemicolon();

    while (true)
    {
        const std::string_view token = in_.nextToken();
        if (token.empty())
            return fail("Unexpected ending found in Mesh Material list in .x file.");
        if (token == "}")
            return true;
        if (token == ";")
            continue;
        if (token == "{")
        {
            // A reference to a named material: a copy of each of that name.
            const std::string_view name = in_.nextToken();
            // Only materials that came earlier in the file can be found. Copying them lets one
            // mesh's material change without affecting another's.
            for (const SXNamedMaterial& named : namedMaterials_)
                if (named.name.view() == name)
                    record.materials.push_back(named.material);
            in_.nextToken();
            continue;
        }
        if (token == "Material")
        {
            record.materials.emplace_back();
            if (!parseMaterial(record.materials.back()))
                return false;
            continue;
        }
        if (!skipUnknown(token, "Unknown data object in material list in x file"))
            return false;
    }
}

// The set's name is only logged. Keys from several sets end up on the same joints, with nothing to
// tell the sets apart.
bool XFileParser::parseAnimationSet()
{
    core::stringc name;
    if (!in_.readObjectHead(&name))
        return fail("No opening brace in Animation Set found in x file");
    Logging::log("Reading animationset ", name, LOG_DEBUG);
    while (true)
    {
        const std::string_view token = in_.nextToken();
        if (token.empty())
            return fail("Unexpected ending found in Animation set in x file.");
        if (token == "}")
            return true;
        bool read;
        if (token == "Animation")
            read = in_.readObjectHead() ? parseAnimation() : fail("No opening brace in Animation found in x file");
        else
            read = skipUnknown(token, token == "{" ? nullptr : "Unknown data object in animation set in x file");
        if (!read)
            return false;
    }
}

// The caller has taken the opening brace. If the animation names more than one joint, the last
// name gets all the keys.
bool XFileParser::parseAnimation()
{
    AnimationKeys keys;
    core::stringc frameName;
    while (true)
    {
        const std::string_view token = in_.nextToken();
        if (token.empty())
            return fail("Unexpected ending found in Animation in x file.");
        if (token == "}")
            break;
        bool read = true;
        if (token == "AnimationKey")
            read = in_.readObjectHead() ? parseAnimationKey(keys)
                                        : fail("No opening brace in Animation Key found in x file");
        else if (token == "AnimationOptions")
            read = in_.skipDataObject();
        else if (token == "{")
        {
            frameName = core::stringc(in_.nextToken());
            if (in_.nextToken() != "}")
                return fail("Unexpected ending found in Animation in x file.");
        }
        else
            read = skipUnknown(token, "Unknown data object in animation in x file");
        if (!read)
            return false;
    }
    // Without a joint the keys are dropped, but the object itself was read to its end, so parsing
    // goes on.
    if (frameName.empty())
    {
        Logging::log("joint name was never given", LOG_WARNING);
        return true;
    }

    s32 number = findJoint(frameName.view());
    // An animation may come before its frame; a later frame of this name takes the joint over.
    if (number < 0)
        number = s32(addJoint(-1, frameName.view()));
    SSkinJoint& joint = *mesh_.getAllJoints()[u32(number)];
    bool scaled = false;
    for (const SScaleKeyframe& key : keys.matrixScales)
        scaled = scaled || !key.scale.equals(core::vector3df(1, 1, 1));
    // Either all matrix scales are kept or none. With scales 1, 2, 1, keeping just the 2 would
    // leave the joint scaled for the whole animation.
    if (scaled)
        keys.scales.insert(keys.scales.end(), keys.matrixScales.begin(), keys.matrixScales.end());
    // Keys are appended, so several animations of one joint add up in file order.
    for (const SPositionKeyframe& key : keys.positions)
        joint.positionKeys.push_back(key);
    for (const SScaleKeyframe& key : keys.scales)
        joint.scaleKeys.push_back(key);
    for (const SRotationKeyframe& key : keys.rotations)
        joint.rotationKeys.push_back(key);
    return true;
}

bool XFileParser::parseAnimationKey(AnimationKeys& keys)
{
    const u32 type = in_.readInt();
    if (type > 4)
        return fail("Unknown key type found in Animation Key in x file");
    const u32 count = in_.readInt();
    // Five is the fewest numbers a key takes: the frame, the value count and three values.
    if (!fits(count, 5))
        return false;
    if (count == 0)
        in_.skipOneSemicolon();
    // Indexed by key type: 0 is a rotation, 1 a scale, 2 a position, and 3 and 4 are matrices.
    static constexpr u32 Numbers[5] = {4, 3, 3, 16, 16};
    static constexpr const c8* CountMessages[5] = {
        "Expected 4 numbers in animation key in x file", "Expected 3 numbers in animation key in x file",
        "Expected 3 numbers in animation key in x file", "Expected 16 numbers in animation key in x file",
        "Expected 16 numbers in animation key in x file"};
    for (u32 k = 0; k < count; ++k)
    {
        const f32 frame = f32(in_.readInt());
        // A key of another length would put the reader out of step with the keys after it, so it
        // ends the read.
        if (in_.readInt() != Numbers[type])
            return fail(CountMessages[type]);
        if (type == 0)
        {
            // The file stores w first. Declarators are initialized from left to right, whereas the
            // reading order would be unspecified if these calls were arguments of one function
            // call.
            const f32 w = in_.readFloat(), x = in_.readFloat(), y = in_.readFloat(), z = in_.readFloat();
            if (!in_.skipTwoSemicolons())
                warn("No finishing semicolon after quaternion animation key in x file");
            // Negating all four components gives the same rotation.
            keys.rotations.push_back({frame, keyRotation(-x, -y, -z, -w)});
        }
        else if (type <= 2)
        {
            const core::vector3df value = in_.readVector3();
            if (!in_.skipTwoSemicolons())
                warn("No finishing semicolon after vector animation key in x file");
            if (type == 2)
                keys.positions.push_back({frame, value});
            else
                keys.scales.push_back({frame, value});
        }
        else
        {
            core::matrix4 matrix;
            in_.readMatrix(matrix);
            if (!in_.skipOneSemicolon())
                warn("No finishing semicolon after matrix animation key in x file");
            // One matrix becomes a rotation, a position and a scale key at the same frame. The
            // scale is set aside, because `parseAnimation` can decide whether it matters only
            // after seeing the others.
            SScaleKeyframe scale{frame, {}};
            SRotationKeyframe rotation{frame, {}};
            splitMatrix(matrix, scale.scale, rotation.rotation);
            keys.rotations.push_back(rotation);
            keys.positions.push_back({frame, matrix.getTranslation()});
            keys.matrixScales.push_back(scale);
        }
    }
    in_.skipOneSemicolon();
    if (!in_.expectClosingBrace())
        return fail("No closing brace in animation key in x file");
    return true;
}

} // namespace kel::scene::x
