#pragma once

#include "NamedRegistry.h"
#include "core/LoadBoundary.h"
#include "kel/core/IOSServices.h"
#include "kel/core/Registry.h"
#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIElementFactory.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/io/IFileSystem.h"
#include "kel/video/IVideoDriver.h"

#include <new>

namespace kel::gui
{

/// The environment and, at the same time, the root element of the GUI tree (type "root", id 0, its own tab
/// group).
class CGUIEnvironment : public IGUIEnvironment, public IGUIElement
{
public:
    CGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSServices* osServices);
    ~CGUIEnvironment() override;

    void drawAll() override;
    bool setFocus(IGUIElement* element) override;
    IGUIElement* getFocus() const override { return focus_.get(); }
    IGUIElement* getHovered() const override { return hovered_.element; }
    bool removeFocus(IGUIElement* element) override;
    bool hasFocus(const IGUIElement* element) const override { return element == focus_.get(); }
    video::IVideoDriver* getVideoDriver() const override { return driver_.get(); }
    io::IFileSystem* getFileSystem() const override { return fileSystem_.get(); }
    IOSServices* getOSServices() const override { return osServices_.get(); }
    void clear() override;
    bool postEventFromUser(const SEvent& event) override;
    void setUserEventReceiver(IEventReceiver* receiver) override { userReceiver_ = receiver; }
    IGUIImageList* createImageList(video::ITexture* texture, core::dimension2di imageSize,
                                   bool useAlphaChannel) override;
    IGUISkin* getSkin() const override { return skin_.get(); }
    void setSkin(IGUISkin* skin) override;
    IGUISkin* createSkin(EGUISkinType type) override;
    bool saveGUI(const io::path& fileName, IGUIElement* start = nullptr) override;
    bool saveGUI(io::IWriteFile* file, IGUIElement* start = nullptr) override;
    bool loadGUI(const io::path& fileName, IGUIElement* parent = nullptr) override;
    bool loadGUI(io::IReadFile* file, IGUIElement* parent = nullptr) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    void writeGUIElement(io::IXMLWriter* writer, IGUIElement* element) override;
    void readGUIElement(io::IXMLReader* reader, IGUIElement* parent) override;
    IGUIFont* getFont(const io::path& fileName) override;
    IGUIFont* addFont(const io::path& name, IGUIFont* font) override;
    void removeFont(IGUIFont* font) override;
    IGUIFont* getBuiltInFont() const override;
    IGUISpriteBank* getSpriteBank(const io::path& fileName) override;
    IGUISpriteBank* addEmptySpriteBank(const io::path& name) override;
    IGUIElement* getRootGUIElement() override { return this; }

    IGUIElementFactory* getDefaultGUIElementFactory() const override { return getGUIElementFactory(0); }
    void registerGUIElementFactory(IGUIElementFactory* factory) override;
    u32 getRegisteredGUIElementFactoryCount() const override { return factories_.count(); }
    IGUIElementFactory* getGUIElementFactory(u32 index) const override;
    IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent = nullptr) override;

    IGUIButton* addButton(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                          const wchar* text = nullptr, const wchar* toolTipText = nullptr) override;
    IGUIScrollBar* addScrollBar(bool horizontal, const core::recti& rectangle, IGUIElement* parent = nullptr,
                                s32 id = -1) override;
    IGUIImage* addImage(video::ITexture* image, core::vector2di position, bool useAlphaChannel = true,
                        IGUIElement* parent = nullptr, s32 id = -1, const wchar* text = nullptr) override;
    IGUIImage* addImage(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        const wchar* text = nullptr, bool useAlphaChannel = true) override;
    IGUICheckBox* addCheckBox(bool checked, const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                              const wchar* text = nullptr) override;
    IGUIStaticText* addStaticText(const wchar* text, const core::recti& rectangle, bool border = false,
                                  bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                  bool fillBackground = false) override;
    IGUIEditBox* addEditBox(const wchar* text, const core::recti& rectangle, bool border = true,
                            IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIInOutFader* addInOutFader(const core::recti* rectangle = nullptr, IGUIElement* parent = nullptr,
                                  s32 id = -1) override;
    IGUIElement* addModalScreen(IGUIElement* parent = nullptr) override;
    IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIWindow* addWindow(const core::recti& rectangle, bool modal = false, const wchar* text = nullptr,
                          IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIWindow* addMessageBox(const wchar* caption, const wchar* text = nullptr, bool modal = true,
                              s32 flags = MESSAGEBOX_FLAG_OK, IGUIElement* parent = nullptr, s32 id = -1,
                              video::ITexture* image = nullptr) override;
    IGUIColorSelectDialog* addColorSelectDialog(const wchar* title = nullptr, bool modal = true,
                                                IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIFileOpenDialog* addFileOpenDialog(const wchar* title = nullptr, bool modal = true,
                                          IGUIElement* parent = nullptr, s32 id = -1,
                                          bool restoreWorkingDirectory = false,
                                          const c8* startDirectory = nullptr) override;
    IGUIListBox* addListBox(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                            bool drawBackground = false) override;
    IGUIContextMenu* addContextMenu(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIComboBox* addComboBox(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUISpinBox* addSpinBox(const wchar* text, const core::recti& rectangle, bool border = true,
                            IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUITabControl* addTabControl(const core::recti& rectangle, IGUIElement* parent = nullptr,
                                  bool fillBackground = false, bool border = true, s32 id = -1) override;
    IGUITab* addTab(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUITable* addTable(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        bool drawBackground = false) override;
    IGUITreeView* addTreeView(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                              bool drawBackground = false, bool scrollBarVertical = true,
                              bool scrollBarHorizontal = false) override;
    IGUIMeshViewer* addMeshViewer(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar* text = nullptr) override;

    /// The root's handler: passes GUI events from other elements to the application's receiver.
    bool OnEvent(const SEvent& event) override;
    void OnPostRender(u32 timeMs) override;

    /// Where Tab moves the focus: backwards with `reverse`, between tab groups with `group`. Null when
    /// nowhere.
    IGUIElement* getNextTabElement(bool reverse, bool group);
    /// Lets go, telling nobody, of the focus on `element`, one whose construction failed and which goes
    /// whoever holds it.
    void forgetUnbuilt(const IGUIElement* element);

private:
    // A hover pointer holds its element unless that is the root, which would hold itself.
    struct SHeld
    {
        IGUIElement* element = nullptr;
        RefPtr<IGUIElement> reference;
    };
    void hold(SHeld& slot, IGUIElement* element);
    /// Gives the focus back, when memory runs out before the result's scope ends, to the element that held it
    /// before: what a failed add call or load made must not stay alive, focused, outside the tree.
    auto keepFocusOnUnwind()
    {
        return core::UndoOnUnwind([this, before = focus_]() mutable { focus_ = std::move(before); });
    }
    void updateHoveredElement(core::vector2di position);
    /// Shows the hovered element's tool tip once the mouse rested on it long enough, and keeps it alive.
    void updateToolTip(u32 timeMs);
    void removeToolTip();
    /// Runs `call`; memory that runs out in it puts the file system's working directory back where it was,
    /// since a file open dialog made or read on the way moves it.
    template <class Call>
    auto keepingWorkingDirectory(Call&& call) -> decltype(call())
    {
        if (!fileSystem_)
            return call();
        const io::path before = fileSystem_->getWorkingDirectory();
        try
        {
            return call();
        }
        catch (const std::bad_alloc&)
        {
            fileSystem_->changeWorkingDirectory(before);
            throw;
        }
    }
    /// `parent`, or the root for null.
    IGUIElement* parentOrRoot(IGUIElement* parent) { return parent ? parent : this; }
    /// Moves `element` into a new modal screen under its parent; nothing when it has none.
    void makeModal(IGUIElement* element);
    /// As `makeModal`, unless the parent already is a modal screen: reloading a modal dialog must not nest
    /// another screen each time.
    void makeDialogModal(IGUIElement* element);
    bool postMouseEvent(const SEvent& event);
    bool postKeyEvent(const SEvent& event);
    core::recti screenRect() const;
    void loadBuiltInFont();
    void followScreenSize();
    RefPtr<IGUIFont> loadXMLFont(const io::path& fileName);
    /// `loadGUI` of a file without its boundary: memory that runs out passes through it.
    bool readGUIFile(io::IReadFile* file, IGUIElement* parent);
    /// `getFont` without its boundary.
    IGUIFont* findOrLoadFont(const io::path& fileName);

    core::Registry<IGUIElementFactory> factories_;
    NamedRegistry<IGUIFont> fonts_;
    IGUIFont* builtInFont_ = nullptr;
    NamedRegistry<IGUISpriteBank> spriteBanks_;
    RefPtr<video::IVideoDriver> driver_;
    SHeld hovered_;
    SHeld hoveredNoSubelement_;
    RefPtr<IGUIElement> focus_;
    core::vector2di lastHoveredMousePosition_{0, 0};
    struct SToolTip
    {
        RefPtr<IGUIStaticText> element;
        u32 lastTime = 0;
        u32 enterTime = 0;
        u32 launchTime = 1000;
        u32 relaunchTime = 500;
        // The quick relaunch follows a tip that was shown, not the start of the clock.
        bool shownBefore = false;
    } toolTip_;
    RefPtr<IGUISkin> skin_;
    // How deep the GUI file being read nests its elements, and whether it went too deep.
    u32 readDepth_ = 0;
    bool readTooDeep_ = false;
    RefPtr<io::IFileSystem> fileSystem_;
    IEventReceiver* userReceiver_ = nullptr;
    RefPtr<IOSServices> osServices_;
};

} // namespace kel::gui
