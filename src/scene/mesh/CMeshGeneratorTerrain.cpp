/*
 * Turns a heightmap into terrain, cut into blocks small enough for 16-bit indices. A block gets
 * its own buffer, its own triangles and a texture copied from the matching part of the colour
 * image. Within a block the order matters: normals need the triangles, and the block's box must be
 * set before the mesh joins the boxes at the end. Without a driver, or when a texture cannot be
 * made, the geometry is still complete.
 */
#include "scene/mesh/CMeshGenerator.h"

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/core/format.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"
#include "video/TextureForLoad.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

IMesh* CMeshGenerator::createTerrainMesh(video::IImage* texture, video::IImage* heightmap,
                                         const core::dimension2df& stretchSize, f32 maxHeight,
                                         video::IVideoDriver* driver, const core::dimension2du& maxVertexBlockSize,
                                         bool debugBorders) const
{
    if (!texture || !heightmap)
        return nullptr;
    RefPtr<CMesh> mesh = makeRef<CMesh>();
    const u32 seconds = SystemClock::getRealTime() / 1000;
    const core::dimension2du size = heightmap->getDimension();
    const core::dimension2du textureSize = texture->getDimension();
    // Texture pixels per heightmap pixel: 512 over 128 gives 4. An empty heightmap makes no usable
    // ratio, but then no block is built either.
    const f32 ratioX = f32(textureSize.Width) / f32(size.Width);
    const f32 ratioY = f32(textureSize.Height) / f32(size.Height);
    // Brightness runs from 0 to 255, so white reaches exactly maxHeight.
    const f32 heightScale = maxHeight / 255.0f;

    // Blocks share their border row and column unless the borders are shown, so each side must be at least 2
    // (1 with borders) for the block position to move on, and a block must fit 16-bit indices.
    const u32 skip = debugBorders ? 0 : 1;
    // The cap of 32768 leaves room for 65536 / 32768 = 2 rows, so the upper limit for the height
    // never drops below its lower one, which std::clamp requires. A request for 300 x 300 becomes
    // 300 x 218, or 65,400 vertices.
    const u32 blockWidth = std::clamp<u32>(maxVertexBlockSize.Width, skip + 1, 32768);
    const u32 blockHeight = std::clamp<u32>(maxVertexBlockSize.Height, skip + 1, 65536 / blockWidth);

    // With shared borders, 9 columns in blocks of 5 start at 0, 4 and 8. The last block is then
    // one column wide and gets vertices but no triangles.
    for (u32 py = 0; size.Width > 0 && py < size.Height; py += blockHeight - skip)
        for (u32 px = 0; px < size.Width; px += blockWidth - skip)
        {
            const u32 bw = std::min(blockWidth, size.Width - px);
            const u32 bh = std::min(blockHeight, size.Height - py);
            RefPtr<SolidBuffer> buffer = makeRef<SolidBuffer>();
            buffer->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX_AND_INDEX);
            buffer->vertices.reallocate(bw * bh);
            // Starting half a step in samples the centres of the texture cells: 4 columns give u =
            // 0.125, 0.375, 0.625 and 0.875.
            const f32 stepU = 1.0f / f32(bw), stepV = 1.0f / f32(bh);
            f32 v = stepV * 0.5f;
            f32 z = f32(py) * stretchSize.Height;
            for (u32 y = py; y < py + bh; ++y)
            {
                f32 x0 = f32(px) * stretchSize.Width;
                f32 u = stepU * 0.5f;
                for (u32 x = px; x < px + bw; ++x)
                {
                    const video::SColor c = heightmap->getPixel(x, y);
                    const u32 grey = (c.getRed() + c.getGreen() + c.getBlue()) / 3;
                    buffer->vertices.push_back(
                        video::SVertex(x0, f32(grey) * heightScale, z, 0, 0, 0, video::SColor(0xFFFFFFFF), u, v));
                    u += stepU;
                    x0 += stretchSize.Width;
                }
                v += stepV;
                z += stretchSize.Height;
            }
            buffer->indices.reallocate(6 * (bh - 1) * (bw - 1));
            for (u32 j = 0; j + 1 < bh; ++j)
                for (u32 i = 0; i + 1 < bw; ++i)
                {
                    // Vertices run row by row, so the one in the next row is bw further: with bw =
                    // 4, c = 1 gives (1, 5, 2) and (2, 5, 6).
                    const u32 c = j * bw + i;
                    for (u32 index : {c, c + bw, c + 1, c + 1, c + bw, c + bw + 1})
                        buffer->indices.push_back(u16(index));
                }
            // Normals come from this block's triangles alone, so neighbouring blocks may differ
            // along a shared border.
            setFlatNormals(*buffer);

            if (!buffer->vertices.empty())
            {
                // With a ratio of 4, a block of 5 columns starting at column 4 covers 20 texture
                // pixels, from 16 up to but not including 36.
                const core::dimension2du blockSize(u32(core::saturatingCast<s32>(std::floor(ratioX * f32(bw)))),
                                                   u32(core::saturatingCast<s32>(std::floor(ratioY * f32(bh)))));
                const s32 x0 = core::saturatingCast<s32>(std::floor(f32(px) * ratioX));
                const s32 y0 = core::saturatingCast<s32>(std::floor(ratioY * f32(py)));
                // The number of buffers added so far tells the blocks of this mesh apart, since
                // they all share the same seconds value.
                const core::stringc name = core::format("terrain%u_%u", seconds, mesh->getMeshBufferCount());
                const core::rect<s32> area(x0, y0, x0 + s32(blockSize.Width), y0 + s32(blockSize.Height));
                const auto fill = [&](video::IImage& image) { texture->copyTo(&image, {0, 0}, area); };
                // A block's texture that memory cannot hold is missing alone, and the log names it.
                video::ITexture* made =
                    driver ? video::buildTextureForLoad(*driver, name, texture->getColorFormat(), blockSize, fill)
                           : nullptr;
                // Null is stored too, so a failed block stays in the mesh without a texture.
                buffer->getMaterial().TextureLayer[0].Texture = made;
                if (made)
                    Logging::logf(LOG_INFORMATION, "Generated terrain texture (%dx%d): %s", made->getSize().Width,
                                  made->getSize().Height, name.chars());
                else
                    Logging::log("Could not create terrain texture.", name, LOG_ERROR);
            }
            buffer->recalculateBoundingBox();
            mesh->addMeshBuffer(buffer);
        }
    mesh->recalculateBoundingBox();
    return mesh.release();
}

} // namespace kel::scene
