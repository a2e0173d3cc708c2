/*
 * Declares a GUI element that shows an animated mesh with one material of its own. The setters
 * store what the next draw uses, and a counted reference holds the mesh until another one replaces
 * it.
 */
#pragma once

#include "kel/gui/IGUIMeshViewer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/video/SMaterial.h"

namespace kel::gui
{

class CGUIMeshViewer : public IGUIMeshViewer
{
public:
    CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    void setMesh(scene::IAnimatedMesh* mesh) override { mesh_ = mesh; }
    scene::IAnimatedMesh* getMesh() const override { return mesh_.get(); }
    void setMaterial(const video::SMaterial& material) override { material_ = material; }
    video::SMaterial& getMaterial() override { return material_; }

    void draw() override;

private:
    video::SMaterial material_;
    RefPtr<scene::IAnimatedMesh> mesh_;
};

} // namespace kel::gui
