#include "video/opengl/COpenGLDriver.h"

// Hardware mesh buffers. Until buffer objects are served here every mesh buffer draws from memory.

namespace kel::video
{

SHardwareBufferLink* COpenGLDriver::createHardwareBuffer(const scene::IMeshBuffer* meshBuffer)
{
    return CNullVideoDriver::createHardwareBuffer(meshBuffer);
}

bool COpenGLDriver::updateHardwareBuffer(SHardwareBufferLink* link)
{
    return CNullVideoDriver::updateHardwareBuffer(link);
}

void COpenGLDriver::drawHardwareBuffer(SHardwareBufferLink* link) { CNullVideoDriver::drawHardwareBuffer(link); }

void COpenGLDriver::deleteHardwareBuffer(SHardwareBufferLink* link) { CNullVideoDriver::deleteHardwareBuffer(link); }

bool COpenGLDriver::updateVertexHardwareBuffer(SHardwareBufferLink*) { return false; }

bool COpenGLDriver::updateIndexHardwareBuffer(SHardwareBufferLink*) { return false; }

bool COpenGLDriver::uploadVertexBuffer(SHardwareBufferLink*) { return false; }

bool COpenGLDriver::uploadIndexBuffer(SHardwareBufferLink*) { return false; }

} // namespace kel::video
