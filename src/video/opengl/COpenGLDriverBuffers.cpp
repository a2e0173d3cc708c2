/*
 * Keeps a mesh buffer's geometry in GL buffer objects behind a link record, which holds the two
 * buffer names, the bytes allocated for each and the change ids seen at the last upload. Creating
 * a link makes the first upload; each draw then compares the ids and uploads a side that differs.
 * The draw binds the sides that are fit for use and passes null pointers for them, while a side
 * that is not fit is passed as a pointer to the mesh buffer's own memory. Vertices and indices are
 * judged apart, so one draw may mix both sources.
 */
#include "video/opengl/COpenGLDriver.h"

#include "kel/scene/IMeshBuffer.h"
#include "video/opengl/SOpenGLBufferLink.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

// Hardware mesh buffers: a mesh buffer's vertices and indices in GL buffer objects, uploaded when the mesh
// buffer reports a change and drawn from graphics memory.

namespace kel::video
{

namespace
{

GLenum bufferUsage(scene::EHardwareMappingHint hint)
{
    switch (hint)
    {
    case scene::HARDWARE_MAPPING_STATIC:
        return GL_STATIC_DRAW_ARB;
    case scene::HARDWARE_MAPPING_DYNAMIC:
        return GL_DYNAMIC_DRAW_ARB;
    // Stream is also the answer for a hint not listed here, so GL always gets a valid usage.
    default:
        return GL_STREAM_DRAW_ARB;
    }
}

// Bytes per index, or 0 for an unknown type, which updateIndexHardwareBuffer takes as a reason not
// to upload.
u32 indexSize(EIndexType type)
{
    switch (type)
    {
    case INDEX_16_BIT:
        return 2;
    case INDEX_32_BIT:
        return 4;
    }
    return 0;
}

} // namespace

bool COpenGLDriver::hardwareBuffersUsable() const
{
    // Entry points are looked up at run time, so each one is tested for null as well as the
    // extension itself.
    return extensions_.has(EXTENSION_ARB_vertex_buffer_object) && extensions_.glGenBuffersARB &&
           extensions_.glBindBufferARB && extensions_.glBufferDataARB && extensions_.glBufferSubDataARB &&
           extensions_.glDeleteBuffersARB;
}

// `id` and `allocated` are the link's own fields, updated in place. After a GL error the name is
// kept and `allocated` is 0, which drawHardwareBuffer reads as a buffer too short to use.
bool COpenGLDriver::uploadBufferObject(GLenum target, GLuint& id, u32& allocated, const void* data, u32 size,
                                       scene::EHardwareMappingHint hint)
{
    if (id == 0)
        extensions_.glGenBuffersARB(1, &id);
    if (id == 0)
        return false;
    extensions_.glBindBufferARB(target, id);
    // Takes away an error left by earlier calls, so that the check after the upload does not count
    // it against this one.
    glGetError();
    // Storage that is large enough is refilled, not allocated again: with 4096 bytes allocated,
    // 3000 new bytes go in at the start, while 5000 bytes need a new allocation. Size 0 also takes
    // the allocating path.
    if (allocated >= size && size > 0)
    {
        extensions_.glBufferSubDataARB(target, 0, GLsizeiptrARB(size), data);
    }
    else
    {
        allocated = size;
        extensions_.glBufferDataARB(target, GLsizeiptrARB(size), data, bufferUsage(hint));
    }
    // While a buffer stays bound, GL reads array pointers as offsets into it, which would break
    // later draws from memory.
    extensions_.glBindBufferARB(target, 0);
    if (glGetError() == GL_NO_ERROR)
        return true;
    // What the GL holds is unknown now, so the next upload allocates again.
    allocated = 0;
    return false;
}

SHardwareBufferLink* COpenGLDriver::createHardwareBuffer(const scene::IMeshBuffer* meshBuffer)
{
    // One mapped side is enough for a link; it is refused only if both hints are NEVER.
    if (!meshBuffer || (meshBuffer->getHardwareMappingHintVertex() == scene::HARDWARE_MAPPING_NEVER &&
                        meshBuffer->getHardwareMappingHintIndex() == scene::HARDWARE_MAPPING_NEVER))
        return nullptr;
    // Without buffer objects a link would be made and deleted again on every draw.
    if (!hardwareBuffersUsable())
        return nullptr;

    auto owned = std::make_unique<SOpenGLBufferLink>(meshBuffer, extensions_.glDeleteBuffersARB);
    owned->ChangedIdVertex = meshBuffer->getChangedIdVertex();
    owned->ChangedIdIndex = meshBuffer->getChangedIdIndex();
    owned->MappedVertex = meshBuffer->getHardwareMappingHintVertex();
    owned->MappedIndex = meshBuffer->getHardwareMappingHintIndex();
    // The driver's record owns the link once it is made; memory that cannot hold the record frees the link.
    addHardwareBuffer(owned.get());
    SOpenGLBufferLink* link = owned.release();
    // The first upload always runs: both names are still 0.
    if (updateHardwareBuffer(link))
        return link;
    // The driver's record already holds the link here, so it has to be removed through the driver.
    deleteHardwareBuffer(link);
    return nullptr;
}

// True means that the mapped sides need no further upload. A vertex failure returns before the
// index id is touched, so the index change is still noticed on the next call.
bool COpenGLDriver::updateHardwareBuffer(SHardwareBufferLink* link)
{
    if (!link)
        return false;
    auto* glLink = static_cast<SOpenGLBufferLink*>(link);
    const scene::IMeshBuffer* meshBuffer = link->MeshBuffer.get();
    if (link->MappedVertex != scene::HARDWARE_MAPPING_NEVER &&
        (link->ChangedIdVertex != meshBuffer->getChangedIdVertex() || glLink->vertexBufferId == 0))
    {
        // The id is stored before the upload, so a failed upload that already has a buffer name is
        // not repeated until the mesh buffer changes again.
        link->ChangedIdVertex = meshBuffer->getChangedIdVertex();
        if (!hardwareBuffersUsable() || !updateVertexHardwareBuffer(link))
            return false;
    }
    if (link->MappedIndex == scene::HARDWARE_MAPPING_NEVER)
        return true;
    if (link->ChangedIdIndex == meshBuffer->getChangedIdIndex() && glLink->indexBufferId != 0)
        return true;
    link->ChangedIdIndex = meshBuffer->getChangedIdIndex();
    return hardwareBuffersUsable() && updateIndexHardwareBuffer(link);
}

bool COpenGLDriver::updateVertexHardwareBuffer(SHardwareBufferLink* link)
{
    auto* glLink = static_cast<SOpenGLBufferLink*>(link);
    const scene::IMeshBuffer* meshBuffer = link->MeshBuffer.get();
    const EVertexType type = meshBuffer->getVertexType();
    const u32 pitch = getVertexPitch(type);
    if (pitch == 0)
        return false;
    const u32 size = meshBuffer->getVertexCount() * pitch;
    const void* data = meshBuffer->getVertices();

    // The mesh buffer is const, so colours are reordered in a copy, which must live until the
    // upload at the end has read it.
    std::vector<u8> converted;
    if (!vertexColorsInPlace() && size > 0)
    {
        // The GL reads colours as red, green, blue, alpha bytes; the colour sits at the same place in every layout.
        converted.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
        // Steps from colour to colour: with a pitch of 44 the offsets are 24, 68, 112. The word
        // 0x80102030 becomes the bytes 10 20 30 80.
        for (u32 offset = u32(offsetof(SVertex, color)); offset < size; offset += pitch)
        {
            SColor color;
            std::memcpy(&color, converted.data() + offset, sizeof(color));
            const u8 bytes[4] = {u8(color.getRed()), u8(color.getGreen()), u8(color.getBlue()), u8(color.getAlpha())};
            std::memcpy(converted.data() + offset, bytes, sizeof(bytes));
        }
        data = converted.data();
    }
    return uploadBufferObject(GL_ARRAY_BUFFER_ARB, glLink->vertexBufferId, glLink->vertexBufferSize, data, size,
                              link->MappedVertex);
}

bool COpenGLDriver::updateIndexHardwareBuffer(SHardwareBufferLink* link)
{
    auto* glLink = static_cast<SOpenGLBufferLink*>(link);
    const scene::IMeshBuffer* meshBuffer = link->MeshBuffer.get();
    const u32 elementSize = indexSize(meshBuffer->getIndexType());
    if (elementSize == 0)
        return false;
    return uploadBufferObject(GL_ELEMENT_ARRAY_BUFFER_ARB, glLink->indexBufferId, glLink->indexBufferSize,
                              meshBuffer->getIndices(), meshBuffer->getIndexCount() * elementSize, link->MappedIndex);
}

// Uploads without comparing or storing change ids, unlike updateHardwareBuffer.
bool COpenGLDriver::uploadVertexBuffer(SHardwareBufferLink* link)
{
    return link && hardwareBuffersUsable() && updateVertexHardwareBuffer(link);
}

bool COpenGLDriver::uploadIndexBuffer(SHardwareBufferLink* link)
{
    return link && hardwareBuffersUsable() && updateIndexHardwareBuffer(link);
}

void COpenGLDriver::drawHardwareBuffer(SHardwareBufferLink* link)
{
    const DrawScope scope(*this);
    if (!link)
        return;
    auto* glLink = static_cast<SOpenGLBufferLink*>(link);
    const bool uploaded = updateHardwareBuffer(link);
    link->LastUsed = 0;
    const scene::IMeshBuffer* meshBuffer = link->MeshBuffer.get();

    // A buffer object that missed its upload may be stale or short: draw such a mesh buffer from memory.
    const u32 vertexBytes = meshBuffer->getVertexCount() * getVertexPitch(meshBuffer->getVertexType());
    const u32 indexBytes = meshBuffer->getIndexCount() * indexSize(meshBuffer->getIndexType());
    const bool usable = uploaded && extensions_.glBindBufferARB != nullptr;
    // The size test catches an earlier failed upload: its id may match by now, but its allocated
    // size is 0, so the vertices come from memory.
    const bool fromVertexBuffer = usable && link->MappedVertex != scene::HARDWARE_MAPPING_NEVER &&
                                  glLink->vertexBufferId != 0 && glLink->vertexBufferSize >= vertexBytes;
    const bool fromIndexBuffer = usable && link->MappedIndex != scene::HARDWARE_MAPPING_NEVER &&
                                 glLink->indexBufferId != 0 && glLink->indexBufferSize >= indexBytes;

    const void* vertices = meshBuffer->getVertices();
    const void* indices = meshBuffer->getIndices();
    if (fromVertexBuffer)
    {
        // With a buffer bound, a null pointer means offset 0, the buffer's start.
        vertices = nullptr;
        extensions_.glBindBufferARB(GL_ARRAY_BUFFER_ARB, glLink->vertexBufferId);
    }
    if (fromIndexBuffer)
    {
        indices = nullptr;
        extensions_.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, glLink->indexBufferId);
    }
    // The indices are a triangle list, three to a primitive: 36 indices give 12 triangles.
    drawVertexPrimitiveList(vertices, meshBuffer->getVertexCount(), indices, meshBuffer->getIndexCount() / 3,
                            meshBuffer->getVertexType(), PRIMITIVE_TRIANGLES, meshBuffer->getIndexType());
    // Unbound again so that the next list can pass plain memory pointers.
    if (fromVertexBuffer)
        extensions_.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (fromIndexBuffer)
        extensions_.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

} // namespace kel::video
