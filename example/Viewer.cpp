// The level viewer: pick a driver on the console, then walk through the level with the mouse and the arrow
// keys. It opens the level archive two folders up, in media/, as the build lays it out.

#include <kel/kel.h>

#include <iostream>

using namespace kel;

namespace
{

/// The menu's letters in order, each with the driver it chooses.
constexpr video::EDriverType DriverChoices[] = {video::DRIVER_OPENGL, video::DRIVER_DIRECT3D9, video::DRIVER_DIRECT3D8,
                                                video::DRIVER_CORVID, video::DRIVER_SOFTWARE,  video::DRIVER_NULL};

} // namespace

int main()
{
    std::cout << "Please select the driver you want for this example:\n"
                 " (a) OpenGL 1.5\n (b) Direct3D 9.0c\n (c) Direct3D 8.1\n (d) Corvid's Software Renderer\n"
                 " (e) Software Renderer\n (f) NullDevice\n (otherKey) exit\n"
              << std::endl;
    char key = 0;
    std::cin >> key;
    if (key < 'a' || key > 'f')
        return 1;

    IDevice* device = createDevice(DriverChoices[key - 'a'], core::dimension2d<u32>(640, 480));
    if (!device)
        return 1;
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* scene = device->getSceneManager();

    // A missing archive is logged by the file system; the window then shows only the camera's view.
    device->getFileSystem()->addArchive("../../media/map-20kdm2.pk3");
    scene::IAnimatedMesh* level = scene->getMesh("20kdm2.bsp");
    if (level)
        if (scene::ISceneNode* node = scene->addOctreeSceneNode(level->getMesh(0), nullptr, -1, 1024))
            node->setPosition(core::vector3df(-1300, -144, -1249));
    scene->addCameraSceneNodeFPS();
    device->getCursorControl()->setVisible(false);

    s32 shownRate = -1;
    while (device->run())
    {
        if (!device->isWindowActive())
        {
            device->yield();
            continue;
        }
        driver->beginScene(true, true, video::SColor(255, 200, 200, 200));
        scene->drawAll();
        driver->endScene();
        const s32 rate = driver->getFPS();
        if (rate != shownRate)
        {
            core::stringw caption(L"Keldrith Engine - Quake 3 Map example [");
            if (const wchar* name = driver->getName())
                caption.append(name);
            caption.append(L"] FPS:").append(core::stringw(rate));
            device->setWindowCaption(caption.chars());
            shownRate = rate;
        }
    }
    device->drop();
    return 0;
}
