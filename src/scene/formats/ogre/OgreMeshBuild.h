#pragma once

#include "kel/scene/IAnimatedMesh.h"
#include "kel/video/ITexture.h"
#include "scene/formats/ogre/OgreBinary.h"

#include <functional>
#include <string_view>

namespace kel::scene::ogre
{

/// What the mesh builder asks of its loader.
struct SOgreBuildServices
{
    /// The first pass of the first technique of the named material, or null.
    std::function<const SOgrePassRecord*(const core::stringc& name)> findPass;
    /// The driver's texture for a file name of a pass, or null.
    std::function<video::ITexture*(const core::stringc& name)> texture;
};

/// The engine mesh of the records, with one reference for the caller: a skinned mesh when the skeleton has
/// bones, else a one-frame mesh at 25 frames per second. Every submesh becomes one buffer (more when its
/// vertices do not fit 16-bit indices); triangles naming vertices that do not exist are dropped.
IAnimatedMesh* buildOgreMesh(const SOgreMeshFile& file, const SOgreSkeleton& skeleton,
                             const SOgreBuildServices& services);

} // namespace kel::scene::ogre
