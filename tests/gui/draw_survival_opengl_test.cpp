// The OpenGL driver calls the application's material renderers from inside the GUI's draw calls: the mesh viewer's
// 3D draw sets its material, and the first 2D draw after a 3D one unsets the material then in force. What the
// application does there to the element being drawn must not pull what it draws from under it.

#include "HookRenderer.h"
#include "LetGoCases.h"
#include "OpenGLFixture.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIMeshViewer.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"

#include <functional>
#include <memory>
#include <utility>

using namespace kel;
using namespace kel::video;

namespace
{

using gui::testing::ownFont;
using test::HookRenderer;

/// Hands every event to `onEvent`.
class Receiver : public IEventReceiver
{
public:
    bool OnEvent(const SEvent& event) override { return onEvent && onEvent(event); }
    std::function<bool(const SEvent&)> onEvent;
};

class GUIOpenGLTest : public test::OpenGLDriverTest
{
protected:
    void SetUp() override
    {
        OpenGLDriverTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            prepare();
    }

    /// Takes the device's GUI and adds the hooked material to its driver.
    void prepare()
    {
        gui_ = device_->getGUIEnvironment();
        renderer_ = makeRef<HookRenderer>();
        hooked_ = unlit();
        hooked_.MaterialType = driver_->addMaterialRenderer(renderer_.get(), "hook");
        driver_->setTransform(TRANSFORM_VIEW, core::matrix4());
        driver_->setTransform(TRANSFORM_PROJECTION, core::matrix4());
    }

    static SMaterial unlit()
    {
        SMaterial m;
        m.Lighting = false;
        m.BackfaceCulling = false;
        return m;
    }

    /// A mesh of one buffer for each colour, side by side from x = -1 to 1 in clip space, held by the caller alone.
    static RefPtr<scene::IAnimatedMesh> stripes(std::initializer_list<SColor> colors)
    {
        auto mesh = makeRef<scene::CMesh>();
        const f32 width = 2.0f / f32(colors.size());
        f32 left = -1;
        for (const SColor color : colors)
        {
            auto buffer = makeRef<scene::CMeshBuffer<SVertex>>();
            for (const auto& [x, y] :
                 {std::pair(left, -1.0f), {left, 1.0f}, {left + width, 1.0f}, {left + width, -1.0f}})
                buffer->vertices.push_back(SVertex({x, y, 0}, {0, 0, -1}, color, {0, 0}));
            buffer->indices = {0, 1, 2, 0, 2, 3};
            buffer->recalculateBoundingBox();
            mesh->addMeshBuffer(buffer.get());
            left += width;
        }
        mesh->recalculateBoundingBox();
        return makeRef<scene::CFrameListMesh>(mesh.get());
    }

    /// One frame: a quad in the hooked material when asked, so that the GUI's first 2D draw unsets it, then
    /// `beforeGUI` and the GUI.
    std::vector<u32> frameOfGUI(bool hookedQuadFirst, const std::function<void()>& beforeGUI = {})
    {
        driver_->beginScene(true, true, SColor(0xFF000000), SExposedWindowData(), nullptr);
        if (hookedQuadFirst)
        {
            const u16 indices[6] = {0, 1, 2, 0, 2, 3};
            SVertex vertices[4];
            const core::vector3df corners[4] = {{-1, -1, 0}, {-1, -0.9f, 0}, {-0.9f, -0.9f, 0}, {-0.9f, -1, 0}};
            for (u32 i = 0; i < 4; ++i)
                vertices[i] = SVertex(corners[i], {0, 0, 1}, SColor(0xFF808080), {0, 0});
            driver_->setMaterial(hooked_);
            driver_->drawVertexPrimitiveList(vertices, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES,
                                             INDEX_16_BIT);
        }
        if (beforeGUI)
            beforeGUI();
        gui_->drawAll();
        std::vector<u32> drawn = frame();
        driver_->endScene();
        return drawn;
    }

    gui::IGUIEnvironment* gui_ = nullptr;
    RefPtr<HookRenderer> renderer_;
    SMaterial hooked_;
};

struct SReplacing
{
    const char* from;
    /// Arms the renderer, or the receiver through it, to make `replace` happen during the viewer's draw.
    std::function<void(HookRenderer&, Receiver&, gui::IGUIEnvironment&, std::function<void()> replace)> arm;
};

// The viewer given another mesh while the driver draws the first buffer of the only reference to the old one draws
// the old mesh whole in that frame and the new one in the next.
TEST_F(GUIOpenGLTest, AMeshViewerGivenAnotherMeshInsideItsDrawDrawsTheOldOneToTheEnd)
{
    const SReplacing cases[] = {
        {"the renderer", [](HookRenderer& r, Receiver&, gui::IGUIEnvironment&, std::function<void()> replace)
         { r.whenSet = std::move(replace); }},
        {"the receiver, told of a click that the renderer posts",
         [](HookRenderer& r, Receiver& receiver, gui::IGUIEnvironment& e, std::function<void()> replace)
         {
             receiver.onEvent = [replace](const SEvent& event)
             {
                 if (event.EventType != EVENT_GUI || event.GUIEvent.EventType != gui::GUI_EVENT_BUTTON_CLICKED)
                     return false;
                 replace();
                 return true;
             };
             r.whenSet = [&e]
             {
                 for (const EMouseInputEvent kind : {MOUSE_LEFT_PRESSED, MOUSE_LEFT_RELEASED})
                     e.postEventFromUser(gui::testing::mouseEvent(kind, 58, 44));
             };
         }},
    };
    Receiver receiver;
    gui_->setUserEventReceiver(&receiver);
    for (const SReplacing& c : cases)
    {
        SCOPED_TRACE(c.from);
        gui_->clear();
        gui_->addButton({52, 40, 64, 48}, nullptr, -1, L"B");
        gui::IGUIMeshViewer* viewer = gui_->addMeshViewer({0, 0, 64, 36});
        viewer->setMaterial(hooked_);
        viewer->setMesh(stripes({SColor(0xFFFF0000), SColor(0xFF00FF00)}).get());
        auto replacement = stripes({SColor(0xFF0000FF)});
        c.arm(*renderer_, receiver, *gui_, [viewer, replacement] { viewer->setMesh(replacement.get()); });
        replacement = nullptr;
        std::vector<u32> drawn = frameOfGUI(false);
        EXPECT_FALSE(renderer_->whenSet) << "the renderer was never asked";
        EXPECT_EQ(drawn[18 * Width + 10], 0xFFFF0000u) << "the old mesh's first buffer";
        EXPECT_EQ(drawn[18 * Width + 50], 0xFF00FF00u) << "the old mesh's second buffer";
        drawn = frameOfGUI(false);
        EXPECT_EQ(drawn[18 * Width + 10], 0xFF0000FFu) << "the new mesh";
        EXPECT_EQ(drawn[18 * Width + 50], 0xFF0000FFu) << "the new mesh";
    }
    gui_->setUserEventReceiver(nullptr);
}

struct SRewording
{
    const char* call;
    std::function<void(gui::IGUIStaticText&, gui::IGUIEnvironment&)> make;
};

// A word-wrapped label drawn right after a 3D draw in the application's material: the driver unsets that material
// inside the label's first glyph draw, and a new text or font given there leaves the lines being drawn whole.
TEST_F(GUIOpenGLTest, AWordWrappedTextChangedInsideItsFirstGlyphDrawDrawsItsLinesToTheEnd)
{
    const SRewording cases[] = {
        {"setText", [](gui::IGUIStaticText& t, gui::IGUIEnvironment&) { t.setText(L"Other words, also wrapped"); }},
        {"setOverrideFont",
         [](gui::IGUIStaticText& t, gui::IGUIEnvironment& e) { t.setOverrideFont(ownFont(e).get()); }},
        {"setOverrideFont (nullptr)",
         [](gui::IGUIStaticText& t, gui::IGUIEnvironment&) { t.setOverrideFont(nullptr); }},
    };
    for (const SRewording& c : cases)
    {
        SCOPED_TRACE(c.call);
        gui_->clear();
        gui::IGUIStaticText* text = gui_->addStaticText(L"Some words that wrap onto several lines", {0, 0, 64, 48});
        text->setOverrideColor(SColor(0xFFFFFFFF));
        text->setOverrideFont(ownFont(*gui_).get());
        ASSERT_GT(text->getTextHeight(), 20);
        const std::vector<u32> before = frameOfGUI(true);
        renderer_->whenUnset = [&] { c.make(*text, *gui_); };
        const std::vector<u32> drawn = frameOfGUI(true);
        EXPECT_FALSE(renderer_->whenUnset) << "the renderer was never asked";
        EXPECT_EQ(drawn, before);
        frameOfGUI(true);
    }
}

// Every element told to let go of what it draws from the renderer that the first 2D draw of the frame unsets, or
// from the one that the mesh viewer's 3D draw sets, draws that frame and the next.
TEST_F(GUIOpenGLTest, EveryElementToldByARendererToLetGoOfWhatItDrawsDrawsOn)
{
    for (const gui::testing::SLetGo& c : gui::testing::LetGoCases)
    {
        SCOPED_TRACE(c.what);
        // A device of its own for each case: some change the skin or empty the built-in sprite bank.
        driver_ = nullptr;
        device_ = nullptr;
        device_ = adopt(new CSDLDevice(creationParameters()));
        driver_ = dynamic_cast<COpenGLDriver*>(device_->getVideoDriver());
        ASSERT_NE(driver_, nullptr);
        prepare();
        const std::function<void()> letGo = c.make(*gui_, *driver_);
        for (gui::IGUIElement* element : gui_->getRootGUIElement()->getChildren())
            if (element->getType() == gui::GUI_ELEMENT_MESH_VIEWER)
                static_cast<gui::IGUIMeshViewer*>(element)->setMaterial(hooked_);
        auto once = std::make_shared<std::function<void()>>(letGo);
        const auto run = [once]
        {
            if (auto hook = std::exchange(*once, nullptr))
                hook();
        };
        frameOfGUI(true,
                   [&]
                   {
                       renderer_->whenSet = run;
                       renderer_->whenUnset = run;
                   });
        EXPECT_FALSE(*once) << "the renderer was never asked";
        renderer_->whenSet = renderer_->whenUnset = nullptr;
        frameOfGUI(true);
    }
}

} // namespace
