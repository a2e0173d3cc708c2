/*
 * Holds a table of cases that run in two stages: `make` builds something to draw and returns a
 * second function, which can be called later, even from within a draw. Where a case gives a font,
 * texture, mesh or image list to an element, it hands over a temporary, so the receiver is left as
 * the holder and the second call can destroy what is being drawn. The returned functions capture
 * raw pointers or a reference to the environment, so the GUI and the elements involved must still
 * exist when they run. The helpers ahead of the table make the textures and meshes.
 */
#pragma once

// GUI elements, and the parts of the GUI that they draw with, each with a call that makes it let go of what it
// draws: the cases that a draw must survive when that call comes from inside one of its draw calls.

#include "GUIFixtures.h"
#include "kel/gui/IGUIBitmapFont.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUIImageList.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUIMeshViewer.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/gui/IGUITab.h"
#include "kel/gui/IGUITabControl.h"
#include "kel/gui/IGUITable.h"
#include "kel/gui/IGUIToolBar.h"
#include "kel/gui/IGUITreeView.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "video/image/CImage.h"

#include <functional>
#include <vector>

namespace kel::gui::testing
{

/// A texture of one colour that the driver no longer lists, so that whoever it is given to holds it alone.
inline RefPtr<video::ITexture> ownTexture(video::IVideoDriver& driver)
{
    auto image = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2du(8, 8));
    image->fill(video::SColor(0xFF20C040));
    RefPtr<video::ITexture> texture = driver.addTextureFromImage("own texture", image.get());
    // The reference above is taken before the driver gives up its own; the other way round this
    // call could destroy the texture that is to be returned.
    driver.removeTexture(texture.get());
    return texture;
}

/// An animated mesh of `buffers` triangles, held by the caller alone.
inline RefPtr<scene::IAnimatedMesh> triangles(u32 buffers)
{
    auto mesh = makeRef<scene::CMesh>();
    for (u32 i = 0; i < buffers; ++i)
    {
        auto buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
        // Each triangle starts half a unit to the right of the one before: three of them start at
        // -1, -0.5 and 0.
        const f32 x = -1.0f + f32(i) * 0.5f;
        buffer->vertices = {video::SVertex(x, -1, 0, 0, 0, -1, video::SColor(0xFFFFFFFF), 0, 0),
                            video::SVertex(x + 0.5f, -1, 0, 0, 0, -1, video::SColor(0xFFFFFFFF), 1, 0),
                            video::SVertex(x, 1, 0, 0, 0, -1, video::SColor(0xFFFFFFFF), 0, 1)};
        buffer->indices = {0, 1, 2};
        // Done before the mesh's own box below, which is put together from the boxes of its
        // buffers.
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
    }
    mesh->recalculateBoundingBox();
    // The wrapper holds the mesh after the local reference ends, so dropping the result frees
    // both.
    return makeRef<scene::CFrameListMesh>(mesh.get());
}

/// One element, or one part of the GUI that elements draw with, and the call that makes it let go of what it
/// draws.
struct SLetGo
{
    const char* what;
    /// Builds the element on the screen and gives the call.
    std::function<std::function<void()>(IGUIEnvironment&, video::IVideoDriver&)> make;
};

// With a text that fits on one line, nothing would be left to draw after the call that comes
// during the first line.
inline const wchar* const Long = L"A caption long enough to be broken into several lines of text";

// A new case must leave something on the screen that is really drawn, and must return the letting
// go instead of doing it in `make`.
inline const SLetGo LetGoCases[] = {
    {"mesh viewer given another mesh",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIMeshViewer* viewer = e.addMeshViewer({0, 0, 100, 100});
         // The temporary ends with this statement, so the viewer is the one holder of the mesh.
         viewer->setMesh(triangles(3).get());
         // From three buffers to one: a draw that is at the first of three loses that mesh and
         // finds a shorter one in its place.
         return [viewer] { viewer->setMesh(triangles(1).get()); };
     }},
    {"mesh viewer given no mesh",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIMeshViewer* viewer = e.addMeshViewer({0, 0, 100, 100});
         viewer->setMesh(triangles(3).get());
         // Here no new mesh follows, so a draw that asks the viewer again gets null.
         return [viewer] { viewer->setMesh(nullptr); };
     }},
    {"word-wrapped static text given a text",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIStaticText* text = e.addStaticText(Long, {0, 0, 100, 100});
         // The new text is broken into lines of its own, which replace the lines that a draw may
         // be going through.
         return [text] { text->setText(L"Another text, also broken into lines"); };
     }},
    {"word-wrapped static text given a font",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIStaticText* text = e.addStaticText(Long, {0, 0, 100, 100}, true, true, nullptr, -1, true);
         text->setOverrideFont(ownFont(e).get());
         // The new font is made during the call and has the same name as the old one, so the
         // sprite bank is shared: the font goes but its glyphs stay.
         return [text, &e] { text->setOverrideFont(ownFont(e).get()); };
     }},
    {"word-wrapped static text given no font",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIStaticText* text = e.addStaticText(Long, {0, 0, 100, 100});
         text->setOverrideFont(ownFont(e).get());
         // The element gives up the last reference to its font and gets none in return.
         return [text] { text->setOverrideFont(nullptr); };
     }},
    {"static text in one line given a font",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIStaticText* text = e.addStaticText(L"One line", {0, 0, 100, 100}, true, false);
         text->setOverrideFont(ownFont(e).get());
         return [text] { text->setOverrideFont(nullptr); };
     }},
    {"skin given another default font",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         // Elements that draw with the skin's font as they find it, which the skin alone holds.
         e.getSkin()->setFont(ownFont(e).get());
         // Built after the skin got its font. Static text, button, edit box, tab control and
         // window each draw a caption with it, so the loss can strike in any of the five.
         e.addStaticText(Long, {0, 0, 50, 40});
         e.addButton({50, 0, 100, 20}, nullptr, -1, L"Button");
         e.addEditBox(L"Edit", {100, 0, 160, 20});
         e.addTabControl({100, 40, 160, 80})->addTab(L"Tab");
         e.addWindow({0, 80, 80, 120}, false, L"Window");
         // A different name means a different sprite bank, so here the new font shares no glyphs
         // with the old one.
         return [&e] { e.getSkin()->setFont(ownFont(e, "another font").get()); };
     }},
    {"environment given another skin",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         e.addWindow({0, 0, 150, 110}, false, L"Window");
         e.addButton({0, 100, 60, 120}, nullptr, -1, L"Button");
         // createSkin hands its reference to the caller; adopt takes it and drops it at the end of
         // the statement, which leaves the new skin to the environment. The old one loses the
         // environment's reference in the same call.
         return [&e] { e.setSkin(adopt(e.createSkin(GUI_SKIN_WINDOWS_METALLIC)).get()); };
     }},
    {"skin's sprite bank emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         e.addWindow({0, 0, 150, 110}, false, L"Window");
         e.addCheckBox(true, {0, 100, 60, 120}, nullptr, -1, L"Check");
         // The skin and its bank stay alive and just the contents go, so a sprite number read
         // before the call no longer leads to a sprite.
         return [&e] { e.getSkin()->getSpriteBank()->clear(); };
     }},
    {"font's sprite bank emptied",
     [](IGUIEnvironment& e, video::IVideoDriver& d)
     {
         IGUIStaticText* text = e.addStaticText(Long, {0, 0, 100, 100});
         // Must come before the cast below, which is not checked: it relies on the override font
         // being the bitmap font that ownFont makes.
         text->setOverrideFont(ownFont(e).get());
         // The bank alone holds the glyphs' texture.
         IGUISpriteBank* bank = static_cast<IGUIBitmapFont*>(text->getOverrideFont())->getSpriteBank();
         d.removeTexture(bank->getTexture(0));
         return [bank] { bank->clear(); };
     }},
    {"edit box given a text",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIEditBox* edit = e.addEditBox(Long, {0, 0, 100, 100});
         // Both settings are needed for the text to be broken into several lines, which the call
         // then replaces.
         edit->setMultiLine(true);
         edit->setWordWrap(true);
         return [edit] { edit->setText(L"Another text, also broken into lines"); };
     }},
    {"edit box with a marking given a text",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIEditBox* edit = e.addEditBox(Long, {0, 0, 100, 100});
         edit->setMultiLine(true);
         edit->setWordWrap(true);
         // The key event goes to the element with the focus, so this comes first. Control and A
         // then mark the whole text.
         e.setFocus(edit);
         e.postEventFromUser(keyEvent(KEY_A, false, true));
         // The new text has 5 characters, so the ends of the old marking lie far beyond it if a
         // draw still uses them.
         return [edit] { edit->setText(L"Short"); };
     }},
    {"edit box given no font",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIEditBox* edit = e.addEditBox(Long, {0, 0, 100, 100});
         edit->setMultiLine(true);
         edit->setWordWrap(true);
         edit->setOverrideFont(ownFont(e).get());
         // The broken lines were measured with the font that goes here, so both the font and the
         // line breaks change under the draw.
         return [edit] { edit->setOverrideFont(nullptr); };
     }},
    {"list box emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIListBox* list = e.addListBox({0, 0, 100, 100});
         // The items take sprite 0 from the skin's bank as their icon. With one row selected, the
         // draw handles icons, plain rows and a marked row.
         list->setSpriteBank(e.getSkin()->getSpriteBank());
         for (const wchar* item : {L"first", L"second", L"third"})
             list->addItem(item, 0);
         list->setSelected(1);
         return [list] { list->clear(); };
     }},
    {"table emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUITable* table = e.addTable({0, 0, 150, 100});
         table->addColumn(L"Name");
         table->addColumn(L"Size");
         for (u32 row = 0; row < 3; ++row)
         {
             // A cell can be given a text once its column and its row exist, hence the order of
             // columns, row, texts.
             table->addRow(row);
             table->setCellText(row, 0, L"a name");
             table->setCellText(row, 1, L"a size");
         }
         table->setSelected(1);
         return [table] { table->clear(); };
     }},
    {"tree view emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUITreeView* tree = e.addTreeView({0, 0, 150, 100});
         IGUITreeViewNode* node = tree->getRoot()->addChildBack(L"parent", L"+");
         node->addChildBack(L"child");
         node->addChildBack(L"sibling");
         // Expanded, so that the two children are drawn as well and the draw can be below the
         // parent when the root's children go.
         node->setExpanded(true);
         return [tree] { tree->getRoot()->clearChildren(); };
     }},
    {"tree view given no image list",
     [](IGUIEnvironment& e, video::IVideoDriver& d)
     {
         IGUITreeView* tree = e.addTreeView({0, 0, 150, 100});
         // Both temporaries end with the statement: the tree view holds the list and the list
         // holds the texture, so one call lets go of both.
         tree->setImageList(adopt(e.createImageList(ownTexture(d).get(), {4, 4}, true)).get());
         // The texture of 8 by 8 cut into pieces of 4 by 4 gives four images, so number 1 exists.
         tree->getRoot()->addChildBack(L"node", nullptr, 1);
         return [tree] { tree->setImageList(nullptr); };
     }},
    {"context menu emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIContextMenu* menu = e.addContextMenu({0, 0, 100, 100});
         menu->addItem(L"Open", 1, true, true);
         menu->addSeparator();
         menu->addItem(L"Close", 2);
         // Item 0 was added with a submenu, so there is one to fill, and more than captions hangs
         // on the items when they are removed.
         menu->getSubMenu(0)->addItem(L"File", 3);
         return [menu] { menu->removeAllItems(); };
     }},
    {"menu bar emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIContextMenu* menu = e.addMenu();
         // The submenu flag is needed for the item to open on the press below; its submenu gets an
         // entry so that it has something to show.
         menu->addItem(L"File", 1, true, true);
         menu->addItem(L"Edit", 2, true, true);
         menu->getSubMenu(0)->addItem(L"Open");
         // Opened, so that its first item is drawn lit.
         e.postEventFromUser(mouseEvent(MOUSE_LEFT_PRESSED, 8, 5));
         return [menu] { menu->removeAllItems(); };
     }},
    {"combo box emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUIComboBox* combo = e.addComboBox({0, 0, 100, 20});
         combo->addItem(L"first");
         combo->addItem(L"second");
         // With an item selected the closed box has a text to draw, and that text belongs to an
         // item which the call removes.
         combo->setSelected(1);
         return [combo] { combo->clear(); };
     }},
    {"tab control emptied",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         IGUITabControl* tabs = e.addTabControl({0, 0, 150, 100});
         // Copied into the returned function, as this vector ends with `make`. emplace_back also
         // gives the new page back, which makes it the parent of the static text.
         std::vector<IGUITab*> pages;
         for (const wchar* caption : {L"First", L"Second", L"Third", L"Fourth", L"Fifth"})
             e.addStaticText(caption, {5, 5, 100, 30}, false, true, pages.emplace_back(tabs->addTab(caption)));
         // The pages stay children when the tabs go: they are removed too.
         return [tabs, pages]
         {
             tabs->clear();
             for (IGUITab* page : pages)
                 page->remove();
         };
     }},
    {"image given no texture",
     [](IGUIEnvironment& e, video::IVideoDriver& d)
     {
         IGUIImage* image = e.addImage({0, 0, 50, 50});
         // The temporary reference ends here, so taking the image away from the element destroys
         // the texture.
         image->setImage(ownTexture(d).get());
         image->setScaleImage(true);
         return [image] { image->setImage(nullptr); };
     }},
    {"tool bar button given no image",
     [](IGUIEnvironment& e, video::IVideoDriver& d)
     {
         // The two images are separate textures, so the second cannot keep the first alive when
         // that one is taken away.
         IGUIButton* button = e.addToolBar()->addButton(-1, L"Tool", nullptr, ownTexture(d).get(), ownTexture(d).get());
         return [button] { button->setImage(nullptr); };
     }},
    {"message box given a text",
     [](IGUIEnvironment& e, video::IVideoDriver&)
     {
         // "Caption" is the title and the long text the message; the call replaces the title.
         IGUIWindow* box = e.addMessageBox(L"Caption", Long, false);
         return [box] { box->setText(L"Another caption"); };
     }},
};

} // namespace kel::gui::testing
