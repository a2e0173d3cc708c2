#pragma once

#include "kel/video/SHardwareBufferLink.h"
#include "video/opengl/OpenGLHeaders.h"

namespace kel::video
{

/// A mesh buffer's copy in GL buffer objects: the names and the bytes allocated of its vertex and index buffers.
/// The buffer objects go with the link, however the driver lets it go.
struct SOpenGLBufferLink : SHardwareBufferLink
{
    SOpenGLBufferLink(const scene::IMeshBuffer* meshBuffer, PFNGLDELETEBUFFERSARBPROC deleteBuffers)
        : SHardwareBufferLink(meshBuffer),
          deleteBuffers_(deleteBuffers)
    {
    }
    ~SOpenGLBufferLink() override { deleteBufferObjects(); }

    /// Deletes both buffer objects, vertices first, and forgets them.
    void deleteBufferObjects()
    {
        for (GLuint* id : {&vertexBufferId, &indexBufferId})
        {
            if (*id != 0 && deleteBuffers_)
                deleteBuffers_(1, id);
            *id = 0;
        }
    }

    /// 0 while there is none.
    GLuint vertexBufferId = 0;
    GLuint indexBufferId = 0;
    u32 vertexBufferSize = 0;
    u32 indexBufferSize = 0;

private:
    PFNGLDELETEBUFFERSARBPROC deleteBuffers_;
};

} // namespace kel::video
