#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::scene
{
class IAnimatedMesh;
} // namespace kel::scene

namespace kel::video
{
struct SMaterial;
} // namespace kel::video

namespace kel::gui
{

/// Shows an animated mesh in a sunken frame, drawn with one material through the driver's current view and
/// projection, playing 50 frames a second of the virtual clock. Neither mesh nor material goes into GUI
/// files.
class IGUIMeshViewer : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Holds the mesh; null shows nothing.
    virtual void setMesh(scene::IAnimatedMesh* mesh) = 0;
    virtual scene::IAnimatedMesh* getMesh() const = 0;
    /// Copies the material.
    virtual void setMaterial(const video::SMaterial& material) = 0;
    /// The viewer's own material, to be changed in place.
    virtual video::SMaterial& getMaterial() = 0;
};

} // namespace kel::gui
