#pragma once

// A GUI drawn by the basic software driver, for dialogs whose pictures are judged by their pixels.

#include "kel/core/RefPtr.h"
#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/video/IImage.h"
#include "kel/video/IImagePresenter.h"
#include "kel/video/IVideoDriver.h"
#include "video/software/CSoftwareDriver.h"

#include <vector>

namespace kel::gui::testing
{

struct NoPresenter : video::IImagePresenter
{
    bool present(video::IImage*, void*, const core::rect<s32>*) override { return true; }
};

struct SoftwareGui
{
    explicit SoftwareGui(io::IFileSystem* fileSystem = nullptr, core::dimension2du size = {640, 480})
        : driver(adopt(video::createSoftwareDriver(size, false, fileSystem, &presenter))),
          environment(adopt(createGUIEnvironment(fileSystem, driver.get(), nullptr)))
    {
    }
    /// Draws the GUI and returns the frame.
    RefPtr<video::IImage> frame()
    {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0), video::SExposedWindowData(), nullptr);
        environment->drawAll();
        return adopt(driver->createScreenShot(video::A8R8G8B8, video::RENDER_TARGET_FRAME_BUFFER));
    }

    NoPresenter presenter;
    RefPtr<video::IVideoDriver> driver;
    RefPtr<IGUIEnvironment> environment;
};

/// The children of `parent` of `type`, in child order.
template <class T>
std::vector<T*> childrenOfType(const IGUIElement* parent, EGUIElementType type)
{
    std::vector<T*> found;
    for (const RefPtr<IGUIElement>& child : parent->getChildren())
        if (child->getType() == type)
            found.push_back(static_cast<T*>(child.get()));
    return found;
}

} // namespace kel::gui::testing
