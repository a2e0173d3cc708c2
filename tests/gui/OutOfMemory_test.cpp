// Memory that runs out while elements are built: from a GUI file, whose load answers false and leaves the GUI as
// it was, and through the add calls, which let the refusal go to the caller with nothing attached. Each
// allocation is refused in turn through `MemoryBudget`, whose operators replace this program's global ones.

#include "CapturingLogger.h"
#include "ImageHoldingDriver.h"
#include "MemoryBudget.h"
#include "TempDirectory.h"
#include "video/image/CImage.h"

#include "kel/gui/gui.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

using namespace kel;
using namespace kel::gui;

namespace
{

// Far more than any of these builds asks for: a sweep that has not ended by then never will.
constexpr size_t MostAllocations = 20000;

struct OutOfMemory : ::testing::Test
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    // The null driver makes real images and textures, such as the colour select dialog's hue ring.
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(nullptr, core::dimension2du(640, 480)));
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));

    IGUIElement* root() const { return environment->getRootGUIElement(); }

    /// The GUI file of the last element at the top, which a build made: the root's own level, the skin, is the
    /// same for every kind and left out.
    std::string save()
    {
        std::string bytes(1 << 16, '\0');
        auto file = adopt(fileSystem->openMemoryWriteFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
        IGUIElement* start = root()->getChildren().empty() ? nullptr : root()->getChildren().back().get();
        EXPECT_TRUE(environment->saveGUI(file.get(), start));
        bytes.resize(size_t(file->getPos()));
        return bytes;
    }

    RefPtr<io::IReadFile> open(const std::string& bytes)
    {
        return adopt(fileSystem->openMemoryReadFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
    }

    /// Runs `build` with the first, then the second, ... allocation refused, until one runs with none refused;
    /// `prepare` makes ready, with nothing refused, what each run builds on. `build` answers whether it built.
    /// After each run that failed, every byte must have come back, `inspect` judges the GUI that it left, and,
    /// once the GUI is cleared, `build` run again in full must give the GUI file `clean`; a run that ran out and
    /// still built must have given it too.
    void refuseEachAllocation(const std::function<void()>& prepare, const std::function<bool()>& build,
                              const std::function<void()>& inspect, const std::string& clean)
    {
        bool done = false;
        for (size_t single = 1; !done && single < MostAllocations; ++single)
        {
            SCOPED_TRACE("allocation " + std::to_string(single));
            // The dialog's ring is built afresh each time, so that its allocations are refused too.
            driver->removeAllTextures();
            prepare();
            test::MemoryBudget budget(size_t(1) << 30, single);
            const bool built = build();
            budget.lift();
            done = budget.refusals() == 0;
            // A part that may fail alone (a sort's scratch room, a picture) leaves the build as a clean one.
            if (built && !done)
            {
                EXPECT_TRUE(save() == clean) << "a build that ran out of memory and went on differs from a clean one";
            }
            if (!built)
            {
                EXPECT_GT(budget.refusals(), 0u);
                // What a failed build may keep by right: the textures that it added to the driver's cache.
                driver->removeAllTextures();
                // Counted before the judging, which may leave room of its own behind.
                const std::ptrdiff_t kept = budget.inUse();
                inspect();
                ASSERT_EQ(kept, 0) << "bytes kept by a build that failed";
                environment->clear();
                prepare();
                ASSERT_TRUE(build());
                EXPECT_TRUE(save() == clean) << "the next build differs from a clean one";
            }
            environment->clear();
        }
        EXPECT_TRUE(done);
    }
};

TEST_F(OutOfMemory, AGUIFileOfEachKindLoadsWhollyOrNotAtAll)
{
    IGUIElementFactory* factory = environment->getDefaultGUIElementFactory();
    struct SFile
    {
        std::string name;
        std::function<void()> build;
    };
    std::vector<SFile> files;
    // Every kind as the factory builds it, before "element" and "root", which it does not build.
    for (s32 type = 0; type < GUI_ELEMENT_ELEMENT; ++type)
        files.push_back({factory->getCreatableTypeName(type),
                         [=] { ASSERT_NE(factory->addGUIElement(EGUIElementType(type)), nullptr); }});
    // The composites with the parts that their attributes make: a page in its control, a box's buttons.
    files.push_back({"tab control with a page", [&] {
                         environment->addTabControl({0, 0, 200, 100}, nullptr, true, true, 3)->addTab(L"page");
                     }});
    files.push_back({"message box with buttons", [&]
                     {
                         environment->addMessageBox(L"Question", L"Save the changes to the level before it closes?",
                                                    true, MESSAGEBOX_FLAG_OK | MESSAGEBOX_FLAG_CANCEL);
                     }});
    // A dialog that goes to the folder it names as it is read.
    test::TempDirectory startFolder;
    const io::path home = fileSystem->getWorkingDirectory();
    files.push_back({"file open dialog that names its start folder", [&]
                     {
                         environment->addFileOpenDialog(L"Open", false, nullptr, -1, false,
                                                        startFolder.path().string().c_str());
                         fileSystem->changeWorkingDirectory(home);
                     }});

    for (const SFile& entry : files)
    {
        SCOPED_TRACE(entry.name);
        environment->clear(); // after a sweep that stopped early
        entry.build();
        const std::string clean = save();
        environment->clear();
        // Once in full first, so that what lives on after the first load (containers' room) exists already.
        ASSERT_TRUE(environment->loadGUI(open(clean).get()));
        ASSERT_TRUE(save() == clean);
        environment->clear();

        RefPtr<io::IReadFile> file;
        refuseEachAllocation(
            [&]
            {
                fileSystem->changeWorkingDirectory(home);
                file = open(clean);
            },
            [&] { return environment->loadGUI(file.get()); },
            [&]
            {
                EXPECT_TRUE(root()->getChildren().empty()) << "elements left by a load that failed";
                EXPECT_STREQ(fileSystem->getWorkingDirectory().chars(), home.chars())
                    << "the working directory moved by a load that failed";
            },
            clean);
        file = nullptr;
        fileSystem->changeWorkingDirectory(home);
    }
}

TEST_F(OutOfMemory, AnAddCallThatRunsOutAttachesNothing)
{
    // The folder that a file open dialog opens in; the dialog goes there before it builds its parts.
    test::TempDirectory startFolder;
    const io::path start = startFolder.path().string().c_str();
    // The kinds whose constructors build elements of their own, each added as an application would; dialogs
    // modal, so that the modal screen made for them must go too.
    const struct
    {
        const char* name;
        std::function<IGUIElement*(IGUIEnvironment&)> add;
    } adds[] = {
        {"window",
         [](IGUIEnvironment& e) {
             return e.addWindow({0, 0, 200, 100}, true, L"title");
         }},
        {"message box",
         [](IGUIEnvironment& e)
         {
             return e.addMessageBox(L"Question", L"Save the changes to the level before it closes?", true,
                                    MESSAGEBOX_FLAG_OK | MESSAGEBOX_FLAG_CANCEL | MESSAGEBOX_FLAG_YES);
         }},
        {"colour select dialog", [](IGUIEnvironment& e) { return e.addColorSelectDialog(L"Colour", true); }},
        {"file open dialog", [](IGUIEnvironment& e) { return e.addFileOpenDialog(L"Open", true); }},
        {"file open dialog in a start folder",
         [&](IGUIEnvironment& e) { return e.addFileOpenDialog(L"Open", true, nullptr, -1, false, start.chars()); }},
        {"file open dialog in a start folder that it leaves again",
         [&](IGUIEnvironment& e) { return e.addFileOpenDialog(L"Open", false, nullptr, -1, true, start.chars()); }},
        {"tab control",
         [](IGUIEnvironment& e) {
             return e.addTabControl({0, 0, 200, 100}, nullptr, true, true, 3);
         }},
        {"tab control's page",
         [](IGUIEnvironment& e) -> IGUIElement*
         {
             auto* control = static_cast<IGUITabControl*>(e.getRootGUIElement()->getElementFromId(3));
             return control->getTabCount() == 1 ? control->addTab(L"second") : nullptr;
         }},
        {"context menu",
         [](IGUIEnvironment& e) {
             return e.addContextMenu({0, 0, 100, 100});
         }},
        {"combo box",
         [](IGUIEnvironment& e) {
             return e.addComboBox({0, 0, 100, 20});
         }},
        {"spin box",
         [](IGUIEnvironment& e) {
             return e.addSpinBox(L"1.5", {0, 0, 100, 20}, true);
         }},
        {"scroll bar",
         [](IGUIEnvironment& e) {
             return e.addScrollBar(true, {0, 0, 100, 20});
         }},
        {"list box",
         [](IGUIEnvironment& e) {
             return e.addListBox({0, 0, 100, 100});
         }},
        {"table",
         [](IGUIEnvironment& e) {
             return e.addTable({0, 0, 100, 100});
         }},
        {"tree view",
         [](IGUIEnvironment& e) {
             return e.addTreeView({0, 0, 100, 100});
         }},
    };
    for (const auto& entry : adds)
    {
        SCOPED_TRACE(entry.name);
        environment->clear(); // after a sweep that stopped early
        const bool onPage = std::string(entry.name) == "tab control's page";
        // Each add runs in full first, so that what lives on after the first one exists already. An edit box
        // holds the focus, which several of the kinds take; the control has the room for a second page, as it
        // keeps it after one was taken out.
        IGUIElement* focused = nullptr;
        const io::path home = fileSystem->getWorkingDirectory();
        const auto prepare = [&]
        {
            fileSystem->changeWorkingDirectory(home);
            focused = environment->addEditBox(L"typing", {0, 0, 100, 20});
            environment->setFocus(focused);
            if (!onPage)
                return;
            IGUITabControl* control = environment->addTabControl({0, 0, 200, 100}, nullptr, true, true, 3);
            control->addTab(L"first");
            control->addTab(L"spare")->remove();
        };
        prepare();
        ASSERT_NE(entry.add(*environment), nullptr);
        const std::string clean = save();
        environment->clear();

        size_t before = 0;
        refuseEachAllocation(
            prepare,
            [&]
            {
                before = root()->getChildren().size();
                try
                {
                    return entry.add(*environment) != nullptr;
                }
                catch (const std::bad_alloc&)
                {
                    return false;
                }
            },
            [&]
            {
                EXPECT_EQ(root()->getChildren().size(), before) << "an element left by an add that failed";
                EXPECT_EQ(environment->getFocus(), focused) << "the focus moved by an add that failed";
                EXPECT_STREQ(fileSystem->getWorkingDirectory().chars(), home.chars())
                    << "the working directory moved by an add that failed";
                if (onPage)
                {
                    auto* control = static_cast<IGUITabControl*>(root()->getElementFromId(3));
                    EXPECT_EQ(control->getTabCount(), 1);
                    EXPECT_EQ(control->getChildren().size(), 3u) << "the two scroll buttons and the first page";
                }
            },
            clean);
        fileSystem->changeWorkingDirectory(home);
    }
}

/// Each element below `element` with its place and size, sub elements too, which GUI files leave out.
std::string layoutOf(const IGUIElement* element)
{
    const core::recti r = element->getRelativePosition();
    std::string text = std::string(element->getTypeName()) + " " + std::to_string(r.UpperLeftCorner.X) + "," +
                       std::to_string(r.UpperLeftCorner.Y) + "," + std::to_string(r.LowerRightCorner.X) + "," +
                       std::to_string(r.LowerRightCorner.Y) + (element->isVisible() ? "" : " hidden") + " [";
    for (const auto& child : element->getChildren())
        text += layoutOf(child.get()) + " ";
    return text + "]";
}

/// The nodes below `node`, depth first.
std::string nodesOf(const IGUITreeViewNode* node)
{
    std::string text = "(";
    for (const IGUITreeViewNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        text += std::to_string(child->getText()[0]) + nodesOf(child);
    return text + ")";
}

IGUITabControl& tabControlOf(IGUIElement& element) { return static_cast<IGUITabControl&>(element); }

/// The pages that a tab control lists, with their numbers, and the active one.
std::string pagesOf(const IGUITabControl& control)
{
    std::string text = " pages";
    for (s32 i = 0; i < control.getTabCount(); ++i)
    {
        const IGUITab* tab = control.getTab(i);
        text += tab ? " " + std::to_string(tab->getNumber()) : " -";
    }
    return text + " active " + std::to_string(control.getActiveTab());
}

TEST_F(OutOfMemory, AnItemAddedThatRunsOutLeavesTheControlAsItWas)
{
    // Each control with one item already, so that the add meets a layout, a selection and scroll bars that exist,
    // and with the room for one more that it keeps after one was taken out.
    const auto contextMenu = [](IGUIEnvironment& e) -> IGUIElement*
    {
        IGUIContextMenu* made = e.addContextMenu({10, 10, 110, 110});
        made->addItem(L"first", 1, true, true);
        return made;
    };
    const auto table = [](IGUIEnvironment& e) -> IGUIElement*
    {
        IGUITable* made = e.addTable({0, 0, 100, 60});
        made->addColumn(L"first");
        made->addRow(0);
        made->addColumn(L"spare");
        made->removeColumn(1);
        return made;
    };
    // A control with a page listed and one made apart, under it but not among its pages yet, numbered for its
    // place or not (-1).
    const auto tabControl = [](s32 number)
    {
        return [number](IGUIEnvironment& e) -> IGUIElement*
        {
            IGUITabControl* made = e.addTabControl({0, 0, 200, 100});
            made->addTab(L"listed");
            IGUITab* apart = e.addTab({0, 30, 200, 100}, made, 8);
            apart->setText(L"apart");
            apart->setNumber(number);
            return made;
        };
    };
    const auto addPage = [](IGUIElement& c) { tabControlOf(c).addTab(static_cast<IGUITab*>(c.getElementFromId(8))); };
    const struct
    {
        const char* name;
        std::function<IGUIElement*(IGUIEnvironment&)> make;
        std::function<void(IGUIElement&)> add;
    } adds[] = {
        {"context menu's item with a sub menu", contextMenu,
         [](IGUIElement& c) { static_cast<IGUIContextMenu&>(c).addItem(L"a much longer second item", 2, true, true); }},
        {"context menu's item put first", contextMenu,
         [](IGUIElement& c) { static_cast<IGUIContextMenu&>(c).insertItem(0, L"a much longer item", 2, true, true); }},
        {"menu bar's item",
         [](IGUIEnvironment& e)
         {
             IGUIContextMenu* menu = e.addMenu();
             menu->addItem(L"File", 1, true, true);
             return menu;
         },
         [](IGUIElement& c) { static_cast<IGUIContextMenu&>(c).addItem(L"Edit", 2, true, true); }},
        {"combo box's first item",
         [](IGUIEnvironment& e)
         {
             IGUIComboBox* box = e.addComboBox({0, 0, 100, 20});
             box->addItem(L"spare");
             box->removeItem(0);
             return box;
         },
         [](IGUIElement& c) { static_cast<IGUIComboBox&>(c).addItem(L"first item", 7); }},
        {"list box's item",
         [](IGUIEnvironment& e)
         {
             IGUIListBox* list = e.addListBox({0, 0, 100, 30});
             list->addItem(L"first");
             return list;
         },
         [](IGUIElement& c) { static_cast<IGUIListBox&>(c).insertItem(0, L"put first", -1); }},
        {"list box's item appended with an icon",
         [](IGUIEnvironment& e)
         {
             IGUIListBox* list = e.addListBox({0, 0, 100, 30});
             list->addItem(L"first");
             return list;
         },
         [](IGUIElement& c) { static_cast<IGUIListBox&>(c).addItem(L"appended", 3); }},
        {"tree view's node put after another",
         [](IGUIEnvironment& e)
         {
             IGUITreeView* tree = e.addTreeView({0, 0, 100, 30});
             tree->getRoot()->addChildBack(L"first");
             return tree;
         },
         [](IGUIElement& c)
         {
             IGUITreeViewNode* root = static_cast<IGUITreeView&>(c).getRoot();
             root->insertChildAfter(root->getFirstChild(), L"after");
         }},
        {"table's column", table, [](IGUIElement& c) { static_cast<IGUITable&>(c).addColumn(L"a wide column", 0); }},
        {"table's row", table, [](IGUIElement& c) { static_cast<IGUITable&>(c).addRow(0); }},
        {"table cell's text", table,
         [](IGUIElement& c) { static_cast<IGUITable&>(c).setCellText(0, 0, L"a text too long for its column"); }},
        {"table cell's text with its colour", table,
         [](IGUIElement& c) {
             static_cast<IGUITable&>(c).setCellText(0, 0, L"a text too long for its column", video::SColor(0xFF102030));
         }},
        {"tab control's page of its own", tabControl(-1), addPage},
        {"tab control's page at a taken place", tabControl(0), addPage},
        {"tab control's page beyond the others", tabControl(3), addPage},
        {"tool bar's button",
         [](IGUIEnvironment& e)
         {
             IGUIToolBar* bar = e.addToolBar();
             bar->addButton(1, L"first");
             return bar;
         },
         [](IGUIElement& c) { static_cast<IGUIToolBar&>(c).addButton(2, L"second", L"its tip"); }},
        {"tree view's node",
         [](IGUIEnvironment& e)
         {
             IGUITreeView* tree = e.addTreeView({0, 0, 100, 30});
             tree->getRoot()->addChildBack(L"first")->addChildBack(L"inner");
             return tree;
         },
         [](IGUIElement& c) { static_cast<IGUITreeView&>(c).getRoot()->addChildFront(L"put first"); }},
    };
    for (const auto& entry : adds)
    {
        SCOPED_TRACE(entry.name);
        environment->clear(); // after a sweep that stopped early
        IGUIElement* control = nullptr;
        const auto state = [&]
        {
            // Readable in a failure's message: the file's wide characters with their zero bytes left out.
            std::string text = save();
            std::erase(text, '\0');
            text += layoutOf(control);
            if (control->getType() == GUI_ELEMENT_TREE_VIEW)
                text += nodesOf(static_cast<IGUITreeView*>(control)->getRoot());
            if (control->getType() == GUI_ELEMENT_TAB_CONTROL)
                text += pagesOf(tabControlOf(*control));
            return text;
        };
        std::string before;
        const auto prepare = [&]
        {
            control = entry.make(*environment);
            before = state();
        };
        prepare();
        entry.add(*control);
        const std::string clean = save();
        environment->clear();
        refuseEachAllocation(
            prepare,
            [&]
            {
                try
                {
                    entry.add(*control);
                    return true;
                }
                catch (const std::bad_alloc&)
                {
                    return false;
                }
            },
            [&] { EXPECT_EQ(state(), before) << "the control changed by an add that failed"; }, clean);
    }
}

TEST_F(OutOfMemory, AnElementMovedWhileMemoryRunsOutStaysWhereItWas)
{
    // Each move takes the element out of a parent of another kind: one that lets it go as any element does, one
    // that removes itself with its last child, one that keeps a list of its pages.
    const auto window = [](IGUIEnvironment& e, IGUIElement* holder) {
        return e.addWindow({10, 10, 150, 150}, false, L"from", holder);
    };
    const struct
    {
        const char* name;
        std::function<IGUIElement*(IGUIEnvironment&, IGUIElement* holder)> from;
        std::function<IGUIElement*(IGUIEnvironment&, IGUIElement* from)> child;
    } moves[] = {
        {"out of a window",
         [](IGUIEnvironment& e, IGUIElement* holder) {
             return e.addWindow({10, 10, 150, 150}, false, L"from", holder);
         },
         [](IGUIEnvironment& e, IGUIElement* from) {
             return e.addButton({5, 25, 60, 45}, from, 5, L"moved");
         }},
        {"out of a modal screen", [](IGUIEnvironment& e, IGUIElement* holder) { return e.addModalScreen(holder); },
         [](IGUIEnvironment& e, IGUIElement* from) {
             return e.addButton({5, 25, 60, 45}, from, 5, L"moved");
         }},
        {"a page out of its tab control",
         [](IGUIEnvironment& e, IGUIElement* holder) {
             return e.addTabControl({10, 10, 150, 150}, holder);
         },
         [](IGUIEnvironment&, IGUIElement* from) { return static_cast<IGUITabControl*>(from)->addTab(L"moved"); }},
        // Elements with parts of their own, whose places follow the move.
        {"a window with its buttons", window,
         [](IGUIEnvironment& e, IGUIElement* from) {
             return e.addWindow({5, 25, 90, 90}, false, L"moved", from);
         }},
        {"a tab control with its page", window,
         [](IGUIEnvironment& e, IGUIElement* from)
         {
             IGUITabControl* moved = e.addTabControl({5, 25, 120, 120}, from);
             moved->addTab(L"page");
             return moved;
         }},
        {"a list box with its scroll bar", window,
         [](IGUIEnvironment& e, IGUIElement* from)
         {
             IGUIListBox* moved = e.addListBox({5, 25, 90, 60}, from);
             for (const wchar* item : {L"one", L"two", L"three", L"four", L"five"})
                 moved->addItem(item);
             return moved;
         }},
        {"a word-wrapped text", window,
         [](IGUIEnvironment& e, IGUIElement* from) {
             return e.addStaticText(L"a text that wraps in its box", {5, 25, 60, 90}, false, true, from);
         }},
        {"a multi-line edit box", window,
         [](IGUIEnvironment& e, IGUIElement* from)
         {
             IGUIEditBox* moved = e.addEditBox(L"a text that wraps in its box", {5, 25, 60, 90}, true, from);
             moved->setMultiLine(true);
             moved->setWordWrap(true);
             return moved;
         }},
    };
    for (const auto& entry : moves)
    {
        SCOPED_TRACE(entry.name);
        environment->clear(); // after a sweep that stopped early
        IGUIElement *holder = nullptr, *from = nullptr, *to = nullptr, *child = nullptr;
        RefPtr<IGUIElement> heldChild;
        std::string before;
        const auto prepare = [&]
        {
            holder = environment->addWindow({0, 0, 400, 300}, false, L"holder");
            from = entry.from(*environment, holder);
            to = environment->addWindow({200, 10, 390, 290}, false, L"to", holder);
            child = entry.child(*environment, from);
            // Held, so that an element that a move lost is seen without a parent instead of freed.
            heldChild = child;
            before = layoutOf(holder);
        };
        const auto move = [&]
        {
            try
            {
                to->addChild(child);
                return true;
            }
            catch (const std::bad_alloc&)
            {
                return false;
            }
        };
        prepare();
        ASSERT_TRUE(move());
        const std::string clean = save();
        environment->clear();
        refuseEachAllocation(
            prepare, move,
            [&]
            {
                EXPECT_EQ(child->getParent(), from) << "the element left its parent";
                EXPECT_EQ(layoutOf(holder), before);
            },
            clean);
    }
}

TEST_F(OutOfMemory, APictureThatTheGUIMakesOfItsOwnFailsAsALoadThatRanOut)
{
    // Textures that hold their pictures, so that an empty one shows, and pictures read from the file system.
    const RefPtr<video::IVideoDriver> holding = makeRef<video::CImageHoldingDriver>(fileSystem.get());
    const auto gui = adopt(createGUIEnvironment(fileSystem.get(), holding.get(), nullptr));
    // A font picture without alpha, which the font copies into one with alpha before it looks for the glyphs.
    test::TempDirectory folder;
    const io::path fontFile = folder / "font.bmp";
    {
        const char* rows[] = {"yrg.y.", ".#..#.", "..r..r"};
        auto picture = makeRef<video::CImage>(video::R8G8B8, core::dimension2du(6, 3));
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 6; ++x)
            {
                const char c = rows[y][x];
                picture->setPixel(x, y,
                                  video::SColor(c == 'y'   ? 0xFFFFFF00
                                                : c == 'r' ? 0xFFFF0000
                                                : c == '#' ? 0xFFFFFFFF
                                                           : 0xFF18FF00));
            }
        ASSERT_TRUE(holding->writeImageToFile(picture.get(), fontFile));
    }
    const struct
    {
        const char* name;
        io::path logged;
        std::function<bool()> make;
    } pictures[] = {
        {"colour select dialog's ring", "#colorring",
         [&]
         {
             const bool dialog = gui->addColorSelectDialog(L"Colour", false);
             const video::ITexture* ring = holding->findTexture("#colorring");
             return dialog && ring && ring->getOriginalSize() == core::dimension2du(128, 128);
         }},
        {"font's picture with alpha", fontFile,
         [&]
         {
             IGUIFont* font = gui->getFont(fontFile);
             if (font)
                 gui->removeFont(font);
             return font != nullptr;
         }},
    };
    for (const auto& entry : pictures)
    {
        SCOPED_TRACE(entry.name);
        const std::string line = std::string("Not enough memory to load file: ") + entry.logged.chars();
        size_t failures = 0;
        bool done = false;
        for (size_t single = 1; !done && single < MostAllocations; ++single)
        {
            SCOPED_TRACE("allocation " + std::to_string(single));
            gui->clear();
            holding->removeAllTextures();
            test::CapturingLogger logger;
            // A throw: the element around the picture could not be built.
            const auto run = test::runRefusing(single, [&] { return entry.make(); });
            done = run.refusals == 0;
            if (done)
            {
                EXPECT_TRUE(run.answer);
            }
            else if (!run.answer && !run.threw)
            {
                ++failures;
                EXPECT_TRUE(logger.saw(line)) << "a picture that memory could not hold failed without saying so";
            }
        }
        EXPECT_TRUE(done);
        EXPECT_GT(failures, 0u);
    }
}

TEST_F(OutOfMemory, AnXMLFontThatRunsOutNamesItsFile)
{
    // A description beside its picture: memory that runs out in either fails the font with a line that names
    // the description, as every load that ran out does, whatever other lines name the picture.
    test::TempDirectory folder;
    const io::path description = folder.write("font.xml", "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
                                                          "<Texture index=\"0\" filename=\"glyphs.bmp\" />\n"
                                                          "<c c=\"A\" r=\"0,0,4,6\" />\n</font>\n");
    // A driver that reads the picture from the file system.
    const auto reading = adopt(video::createNullDriver(fileSystem.get(), core::dimension2du(640, 480)));
    const auto gui = adopt(createGUIEnvironment(fileSystem.get(), reading.get(), nullptr));
    auto picture = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2du(8, 8));
    ASSERT_TRUE(reading->writeImageToFile(picture.get(), folder / "glyphs.bmp"));
    size_t pictureFailures = 0;
    bool done = false;
    for (size_t single = 1; !done && single < MostAllocations; ++single)
    {
        SCOPED_TRACE("allocation " + std::to_string(single));
        reading->removeAllTextures();
        test::CapturingLogger logger;
        IGUIFont* font = nullptr;
        {
            test::MemoryBudget budget(size_t(1) << 30, single);
            font = gui->getFont(description);
            done = budget.refusals() == 0;
        }
        if (font)
        {
            gui->removeFont(font);
            continue;
        }
        EXPECT_FALSE(done) << "the font failed with nothing refused";
        EXPECT_TRUE(logger.saw(description.chars())) << "a font that ran out without naming its file";
        pictureFailures += logger.saw("glyphs.bmp") ? 1 : 0;
    }
    EXPECT_TRUE(done);
    EXPECT_GT(pictureFailures, 0u);
}

} // namespace
