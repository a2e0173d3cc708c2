#pragma once

#include "OpenGLFixture.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/video/IImage.h"
#include "kel/video/SVertex.h"

#include <type_traits>

namespace kel::test
{

/// The OpenGL driver fixture with what the shader, target, buffer and shadow tests draw.
class OpenGLDrawingTest : public OpenGLDriverTest
{
protected:
    /// The driver through its interface, where the default arguments are.
    video::IVideoDriver* api() const { return driver_; }

    /// A quad over the whole frame at depth `z`, under identity matrices, clockwise as the driver's front faces.
    template <class Vertex = video::SVertex>
    void drawQuad(const video::SMaterial& material, video::SColor color = video::SColor(0xFFFFFFFF), f32 z = 0.5f)
    {
        for (video::ETransformationState state :
             {video::TRANSFORM_VIEW, video::TRANSFORM_WORLD, video::TRANSFORM_PROJECTION})
            api()->setTransform(state, core::matrix4());
        api()->setMaterial(material);
        Vertex vertices[4];
        const f32 corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (u32 i = 0; i < 4; ++i)
        {
            vertices[i].position = core::vector3df(corners[i][0], corners[i][1], z);
            vertices[i].normal = core::vector3df(0, 0, -1);
            vertices[i].color = color;
            vertices[i].texCoords = core::vector2df(corners[i][0] * 0.5f + 0.5f, 0.5f - corners[i][1] * 0.5f);
            if constexpr (std::is_same_v<Vertex, video::SVertexTangents>)
            {
                vertices[i].tangent = core::vector3df(1, 0, 0);
                vertices[i].binormal = core::vector3df(0, 1, 0);
            }
        }
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        api()->drawVertexPrimitiveList(vertices, 4, indices, 2, video::vertexTypeOf<Vertex>, video::PRIMITIVE_TRIANGLES,
                                       video::INDEX_16_BIT);
    }

    /// A 2 x 2 texture of one colour.
    video::ITexture* plainTexture(const c8* name, video::SColor color)
    {
        auto image = adopt(api()->createImage(video::A8R8G8B8, core::dimension2d<u32>(2, 2)));
        image->fill(color);
        return api()->addTextureFromImage(name, image.get());
    }

    /// A quad over the frame at depth 0.5 in one colour, for drawing as a mesh buffer under identity matrices.
    static RefPtr<scene::CMeshBuffer<video::SVertex>>
    quadBuffer(video::SColor color, scene::EHardwareMappingHint vertexHint, scene::EHardwareMappingHint indexHint,
               const video::SMaterial& material = unlit(video::MATERIAL_SOLID))
    {
        auto buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
        const f32 corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (const auto& corner : corners)
            buffer->vertices.push_back(video::SVertex(corner[0], corner[1], 0.5f, 0, 0, -1, color, 0, 0));
        for (u16 index : {0, 1, 2, 0, 2, 3})
            buffer->indices.push_back(index);
        buffer->getMaterial() = material;
        buffer->setHardwareMappingHint(vertexHint, scene::BUFFER_VERTEX);
        buffer->setHardwareMappingHint(indexHint, scene::BUFFER_INDEX);
        buffer->recalculateBoundingBox();
        return buffer;
    }

    static video::SMaterial unlit(s32 type)
    {
        video::SMaterial material;
        material.MaterialType = type;
        material.Lighting = false;
        return material;
    }
};

inline void expectColor(video::SColor actual, u32 red, u32 green, u32 blue, u32 tolerance = 3)
{
    EXPECT_NEAR(actual.getRed(), red, tolerance);
    EXPECT_NEAR(actual.getGreen(), green, tolerance);
    EXPECT_NEAR(actual.getBlue(), blue, tolerance);
}

} // namespace kel::test
