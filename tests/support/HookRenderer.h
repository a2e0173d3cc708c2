#pragma once

#include "kel/video/IMaterialRenderer.h"
#include "kel/video/IMaterialRendererServices.h"

#include <functional>
#include <utility>

namespace kel::test
{

/// An application's material renderer that draws as `base` does (a built-in renderer of the driver) or, without
/// one, with the driver's basic states, and runs each hook once: as its material is set, before a draw, as its
/// material is unset, and when it is asked whether it blends. What a hook does is what an application's
/// renderer may do from inside the driver's draws.
class HookRenderer : public video::IMaterialRenderer
{
public:
    explicit HookRenderer(video::IMaterialRenderer* base = nullptr) : base_(base) {}

    void onSetMaterial(const video::SMaterial& material, const video::SMaterial& last, bool resetAll,
                       video::IMaterialRendererServices* services) override
    {
        if (base_)
            base_->onSetMaterial(material, last, resetAll, services);
        else if (services)
            services->setBasicRenderStates(material, last, resetAll);
        runOnce(whenSet);
    }
    bool onRender(video::IMaterialRendererServices* services, video::EVertexType type) override
    {
        const bool drawn = !base_ || base_->onRender(services, type);
        runOnce(whenRendered);
        return drawn;
    }
    void onUnsetMaterial() override
    {
        if (base_)
            base_->onUnsetMaterial();
        runOnce(whenUnset);
    }
    bool isTransparent() const override
    {
        runOnce(whenAsked);
        return base_ && base_->isTransparent();
    }

    std::function<void()> whenSet, whenRendered, whenUnset;
    mutable std::function<void()> whenAsked;

private:
    static void runOnce(std::function<void()>& hook)
    {
        if (auto run = std::exchange(hook, nullptr))
            run();
    }

    video::IMaterialRenderer* base_;
};

} // namespace kel::test
