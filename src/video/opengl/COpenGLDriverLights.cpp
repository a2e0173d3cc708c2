#include "video/opengl/COpenGLDriver.h"

#include <limits>

// Dynamic lights on the GL's fixed set of lights, the global lighting, fog and user clip planes.

namespace kel::video
{

namespace
{

void lightColor(GLenum light, GLenum name, const SColorf& color)
{
    const GLfloat values[4] = {color.r, color.g, color.b, color.a};
    glLightfv(light, name, values);
}

// GL ignores a light value outside its range and keeps the last one; the nearest it takes is sent instead.

/// GL takes a spot cut-off of 0 to 90 degrees, or 180 for none; a cone between 90 and 180 is the nearer of the
/// two, from 135 on 180.
f32 spotCutOffForGL(f32 degrees)
{
    if (!(degrees < 135.0f))
        return 180.0f;
    return clampForGL(degrees, 0.0f, 90.0f);
}

/// GL takes no negative attenuation or fog density.
f32 nonNegativeForGL(f32 value) { return clampForGL(value, 0.0f, std::numeric_limits<f32>::max()); }

} // namespace

s32 COpenGLDriver::addDynamicLight(const SLight& light)
{
    CNullVideoDriver::addDynamicLight(light);
    SRequestedLight requested;
    requested.Light = light;
    requestedLights_.push_back(requested);
    const u32 index = requestedLights_.size() - 1;
    assignHardwareLight(index);
    return s32(index);
}

void COpenGLDriver::assignHardwareLight(u32 index)
{
    if (index >= requestedLights_.size() || extensions_.maxLights == 0)
        return;
    u32 n = 0;
    while (n < extensions_.maxLights && n < 32 && (usedHardwareLights_ & (1u << n)))
        ++n;
    if (n >= extensions_.maxLights || n >= 32)
        return;

    // Positions and directions go to GL in view space: under the view matrix alone. The caller's world matrix
    // stays as it is.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(matrices_[TRANSFORM_VIEW].pointer());

    SRequestedLight& requested = requestedLights_[index];
    requested.hardwareLightIndex = s32(GL_LIGHT0 + n);
    const GLenum id = GL_LIGHT0 + n;
    const SLight& light = requested.Light;
    switch (light.Type)
    {
    case LIGHT_SPOT:
    {
        const GLfloat direction[4] = {light.Direction.X, light.Direction.Y, light.Direction.Z, 0.0f};
        const GLfloat position[4] = {light.Position.X, light.Position.Y, light.Position.Z, 1.0f};
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        glLightfv(id, GL_POSITION, position);
        glLightf(id, GL_SPOT_EXPONENT, clampForGL(light.Falloff, 0.0f, extensions_.maxSpotExponent));
        glLightf(id, GL_SPOT_CUTOFF, spotCutOffForGL(light.OuterCone));
        break;
    }
    case LIGHT_DIRECTIONAL:
    {
        const GLfloat position[4] = {-light.Direction.X, -light.Direction.Y, -light.Direction.Z, 0.0f};
        glLightfv(id, GL_POSITION, position);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        break;
    }
    case LIGHT_POINT:
    {
        const GLfloat position[4] = {light.Position.X, light.Position.Y, light.Position.Z, 1.0f};
        glLightfv(id, GL_POSITION, position);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        break;
    }
    }
    glPopMatrix();

    lightColor(id, GL_DIFFUSE, light.DiffuseColor);
    lightColor(id, GL_SPECULAR, light.SpecularColor);
    lightColor(id, GL_AMBIENT, light.AmbientColor);
    glLightf(id, GL_CONSTANT_ATTENUATION, nonNegativeForGL(light.Attenuation.X));
    glLightf(id, GL_LINEAR_ATTENUATION, nonNegativeForGL(light.Attenuation.Y));
    glLightf(id, GL_QUADRATIC_ATTENUATION, nonNegativeForGL(light.Attenuation.Z));
    glEnable(id);
    usedHardwareLights_ |= 1u << n;
}

void COpenGLDriver::setDynamicLightOn(u32 index, bool on)
{
    if (index >= requestedLights_.size())
        return;
    SRequestedLight& requested = requestedLights_[index];
    requested.wantedOn = on;
    if (on)
    {
        if (requested.hardwareLightIndex == -1)
            assignHardwareLight(index);
        return;
    }
    if (requested.hardwareLightIndex == -1)
        return;
    const u32 n = u32(requested.hardwareLightIndex) - GL_LIGHT0;
    glDisable(GLenum(requested.hardwareLightIndex));
    usedHardwareLights_ &= ~(1u << n);
    requested.hardwareLightIndex = -1;
    for (u32 i = 0; i < requestedLights_.size(); ++i)
        if (requestedLights_[i].wantedOn && requestedLights_[i].hardwareLightIndex == -1)
        {
            assignHardwareLight(i);
            break;
        }
}

void COpenGLDriver::removeAllDynamicLights()
{
    for (u32 i = 0; i < extensions_.maxLights; ++i)
        glDisable(GL_LIGHT0 + i);
    usedHardwareLights_ = 0;
    requestedLights_.clear();
    CNullVideoDriver::removeAllDynamicLights();
}

void COpenGLDriver::setAmbientLight(const SColorf& color)
{
    const GLfloat values[4] = {color.r, color.g, color.b, color.a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, values);
}

void COpenGLDriver::setFog(SColor color, EFogType fogType, f32 start, f32 end, f32 density, bool pixelFog,
                           bool rangeFog)
{
    // Shader materials pick their program by the fog mode: a new mode must reach them even when the material
    // stays the same.
    if (fogType != fogType_)
        resetRenderStates_ = true;
    CNullVideoDriver::setFog(color, fogType, start, end, density, pixelFog, rangeFog);
    glFogf(GL_FOG_MODE, GLfloat(fogType == FOG_LINEAR ? GL_LINEAR : fogType == FOG_EXPONENTIAL ? GL_EXP : GL_EXP2));
    if (extensions_.has(EXTENSION_EXT_fog_coord))
        glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
    if (extensions_.has(EXTENSION_NV_fog_distance))
        glFogi(GL_FOG_DISTANCE_MODE_NV, rangeFog ? GL_EYE_RADIAL_NV : GL_EYE_PLANE_ABSOLUTE_NV);
    if (fogType == FOG_LINEAR)
    {
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
    }
    else
        glFogf(GL_FOG_DENSITY, nonNegativeForGL(density));
    glHint(GL_FOG_HINT, pixelFog ? GL_NICEST : GL_FASTEST);
    const GLfloat values[4] = {f32(color.getRed()) / 255.0f, f32(color.getGreen()) / 255.0f,
                               f32(color.getBlue()) / 255.0f, f32(color.getAlpha()) / 255.0f};
    glFogfv(GL_FOG_COLOR, values);
}

bool COpenGLDriver::setClipPlane(u32 index, const core::plane3df& plane, bool enable)
{
    if (index >= userClips_.size())
        return false;
    userClips_[index].Plane = plane;
    // A changed plane reaches GL at once, also when it was enabled before.
    if (userClips_[index].Enabled && enable)
        uploadUserClip(index);
    enableClipPlane(index, enable);
    return true;
}

void COpenGLDriver::enableClipPlane(u32 index, bool enable)
{
    if (index >= userClips_.size())
        return;
    if (enable)
    {
        if (!userClips_[index].Enabled)
        {
            uploadUserClip(index);
            glEnable(GL_CLIP_PLANE0 + index);
        }
    }
    else
        glDisable(GL_CLIP_PLANE0 + index);
    userClips_[index].Enabled = enable;
}

void COpenGLDriver::uploadUserClip(u32 index)
{
    // GL keeps the plane in eye space, taken through the model-view matrix of the moment: under the view matrix
    // alone, the plane is in world space.
    const core::plane3df& plane = userClips_[index].Plane;
    const GLdouble equation[4] = {plane.Normal.X, plane.Normal.Y, plane.Normal.Z, plane.D};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(matrices_[TRANSFORM_VIEW].pointer());
    glClipPlane(GL_CLIP_PLANE0 + index, equation);
    glPopMatrix();
}

} // namespace kel::video
