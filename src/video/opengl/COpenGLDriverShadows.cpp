#include "video/opengl/COpenGLDriver.h"

// Stencil shadows, occlusion queries and screenshots.

namespace kel::video
{

void COpenGLDriver::drawStencilShadowVolume(const core::array<core::vector3df>& triangles, bool zfail,
                                            u32 debugDataVisible)
{
    CNullVideoDriver::drawStencilShadowVolume(triangles, zfail, debugDataVisible);
}

void COpenGLDriver::drawStencilShadow(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                      SColor lowerRight)
{
    CNullVideoDriver::drawStencilShadow(clearStencilBuffer, upperLeft, upperRight, lowerLeft, lowerRight);
}

void COpenGLDriver::addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh)
{
    CNullVideoDriver::addOcclusionQuery(node, mesh);
}

void COpenGLDriver::removeOcclusionQuery(scene::ISceneNode* node) { CNullVideoDriver::removeOcclusionQuery(node); }

void COpenGLDriver::runOcclusionQuery(scene::ISceneNode* node, bool visible)
{
    CNullVideoDriver::runOcclusionQuery(node, visible);
}

void COpenGLDriver::updateOcclusionQuery(scene::ISceneNode* node, bool block)
{
    CNullVideoDriver::updateOcclusionQuery(node, block);
}

u32 COpenGLDriver::getOcclusionQueryResult(scene::ISceneNode* node) const
{
    return CNullVideoDriver::getOcclusionQueryResult(node);
}

IImage* COpenGLDriver::createScreenShot(EColorFormat format, ERenderTarget target)
{
    return CNullVideoDriver::createScreenShot(format, target);
}

} // namespace kel::video
