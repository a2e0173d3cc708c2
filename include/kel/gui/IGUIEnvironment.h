#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SEvent.h"
#include "kel/core/dimension2d.h"
#include "kel/core/string.h"
#include "kel/gui/EGUIElementTypes.h"
#include "kel/gui/EMessageBoxFlags.h"
#include "kel/gui/IGUISkin.h"

namespace kel
{
class IOSServices;
} // namespace kel

namespace kel::io
{
class IAttributes;
class IFileSystem;
class IReadFile;
class IWriteFile;
struct SAttributeReadWriteOptions;
template <class T>
class IXMLReaderOf;
using IXMLReader = IXMLReaderOf<wchar>;
class IXMLWriter;
} // namespace kel::io

namespace kel::video
{
class ITexture;
class IVideoDriver;
} // namespace kel::video

namespace kel::gui
{

class IGUIButton;
class IGUIColorSelectDialog;
class IGUIFileOpenDialog;
class IGUICheckBox;
class IGUIComboBox;
class IGUIContextMenu;
class IGUIEditBox;
class IGUIElement;
class IGUIElementFactory;
class IGUIImage;
class IGUIInOutFader;
class IGUIListBox;
class IGUIToolBar;
class IGUIWindow;
class IGUIMeshViewer;
class IGUITab;
class IGUITabControl;
class IGUITable;
class IGUITreeView;
class IGUIScrollBar;
class IGUISpinBox;
class IGUIStaticText;
class IGUIFont;
class IGUIImageList;
class IGUISkin;
class IGUISpriteBank;

/// The GUI: the root of the element tree, keyboard focus and mouse hover, input dispatch and drawing, and the
/// registry of element factories.
///
/// The device hands it the input events the application did not use up and the application calls `drawAll`
/// once a frame. Elements returned by the add calls are held by their parents; the caller gets no reference.
class IGUIEnvironment : public virtual IReferenceCounted
{
public:
    /// Follows the screen size, draws the tree and runs the post-render step with the virtual clock.
    virtual void drawAll() = 0;
    /// Moves the keyboard focus to `element` (null or the root: no focus). False when it did not change,
    /// because it was already there or one side refused it.
    virtual bool setFocus(IGUIElement* element) = 0;
    /// The focused element or null; not held for the caller.
    virtual IGUIElement* getFocus() const = 0;
    /// The element under the mouse at the last mouse event, possibly the root, or null.
    virtual IGUIElement* getHovered() const = 0;
    /// Gives up the focus. When `element` holds it, it may refuse (false); any other argument clears the
    /// focus without an event.
    virtual bool removeFocus(IGUIElement* element) = 0;
    virtual bool hasFocus(const IGUIElement* element) const = 0;
    /// Not held for the caller; null when none was given.
    virtual video::IVideoDriver* getVideoDriver() const = 0;
    virtual io::IFileSystem* getFileSystem() const = 0;
    virtual IOSServices* getOSServices() const = 0;
    /// Removes every element; focus and hover are cleared.
    virtual void clear() = 0;
    /// Dispatches a mouse or key event; true when an element used it up.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    /// The application's receiver for GUI events that reach the root; not held.
    virtual void setUserEventReceiver(IEventReceiver* receiver) = 0;
    /// A list of the texture's cells of `imageSize` pixels, with one reference for the caller; null for a null
    /// texture or a cell size of 0 or less.
    virtual IGUIImageList* createImageList(video::ITexture* texture, core::dimension2di imageSize,
                                           bool useAlphaChannel) = 0;
    /// The font registered under the name, else one loaded from the file (an XML font description or a font
    /// image) and registered; null with a logged reason when it cannot be loaded. Kept by the environment.
    virtual IGUIFont* getFont(const io::path& fileName) = 0;
    /// Registers `font` (held) under the name and returns it; when the name is taken, the registered font is
    /// returned and `font` is left alone. Null for a null font.
    virtual IGUIFont* addFont(const io::path& name, IGUIFont* font) = 0;
    /// Unregisters the font; nothing when it is not registered.
    virtual void removeFont(IGUIFont* font) = 0;
    /// The built-in font while it is registered, else the font whose name sorts first, or null.
    virtual IGUIFont* getBuiltInFont() const = 0;
    /// The bank registered under the name (compared with '\\' as '/' and A to Z in lower case), or null;
    /// banks are never loaded from files. Not held for the caller.
    virtual IGUISpriteBank* getSpriteBank(const io::path& fileName) = 0;
    /// A new empty bank registered under the name and kept by the environment; null when the name is taken.
    virtual IGUISpriteBank* addEmptySpriteBank(const io::path& name) = 0;
    /// The current skin, or null; not held for the caller.
    virtual IGUISkin* getSkin() const = 0;
    /// Makes `skin` (held) current; null leaves the GUI without a skin.
    virtual void setSkin(IGUISkin* skin) = 0;
    /// A new skin of the look with the built-in font and its sprite bank, with one reference for the
    /// caller; it is not made current.
    virtual IGUISkin* createSkin(EGUISkinType type) = 0;
    /// Writes the tree from `start` (the root when null) as a GUI file; false when the file cannot be made or
    /// any write failed. Memory that runs out on the way throws `std::bad_alloc`, with the file written up to
    /// there and the tree unchanged.
    virtual bool saveGUI(const io::path& fileName, IGUIElement* start = nullptr) = 0;
    virtual bool saveGUI(io::IWriteFile* file, IGUIElement* start = nullptr) = 0;
    /// Adds the elements of a GUI file under `parent` (the root when null); the file's skin settings apply to
    /// the environment. False with a logged reason when the file cannot be opened or is not a GUI file.
    virtual bool loadGUI(const io::path& fileName, IGUIElement* parent = nullptr) = 0;
    virtual bool loadGUI(io::IReadFile* file, IGUIElement* parent = nullptr) = 0;
    /// Writes the skin's look ("Skin") and its attributes; nothing without a skin.
    virtual void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const = 0;
    /// Reads them back: another look makes a new skin; a missing or unknown look keeps the current one.
    virtual void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) = 0;
    /// Writes one element and the subtree below it, leaving out sub-elements.
    virtual void writeGUIElement(io::IXMLWriter* writer, IGUIElement* element) = 0;
    /// Reads the element at the reader's node, and what it holds, under `parent`.
    virtual void readGUIElement(io::IXMLReader* reader, IGUIElement* parent) = 0;
    /// The root element, which is the environment itself.
    virtual IGUIElement* getRootGUIElement() = 0;

    /// Factory 0, which builds the standard types.
    virtual IGUIElementFactory* getDefaultGUIElementFactory() const = 0;
    /// Adds a factory (held) that is asked before the earlier ones; nothing for null.
    virtual void registerGUIElementFactory(IGUIElementFactory* factory) = 0;
    virtual u32 getRegisteredGUIElementFactoryCount() const = 0;
    /// Null when `index` is not below the count.
    virtual IGUIElementFactory* getGUIElementFactory(u32 index) const = 0;
    /// The element built by the newest factory that knows the type name, held by `parent` (the root when
    /// null); null when none knows it. Throws `std::bad_alloc` as the add calls do.
    virtual IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent = nullptr) = 0;

    // The add calls: each new element is held by `parent` (the root when null), and the caller gets no
    // reference. Null texts set nothing. Null also when a handler that the new element told of itself (taking
    // the focus, say) removed it before the call returned. Memory that runs out throws `std::bad_alloc`, with
    // nothing attached and the focus and the working directory as they were.

    virtual IGUIButton* addButton(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar* text = nullptr, const wchar* toolTipText = nullptr) = 0;
    virtual IGUIScrollBar* addScrollBar(bool horizontal, const core::recti& rectangle, IGUIElement* parent = nullptr,
                                        s32 id = -1) = 0;
    /// The texture at its original size with its upper-left corner at `position`; an empty element without a
    /// texture.
    virtual IGUIImage* addImage(video::ITexture* image, core::vector2di position, bool useAlphaChannel = true,
                                IGUIElement* parent = nullptr, s32 id = -1, const wchar* text = nullptr) = 0;
    virtual IGUIImage* addImage(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                const wchar* text = nullptr, bool useAlphaChannel = true) = 0;
    virtual IGUICheckBox* addCheckBox(bool checked, const core::recti& rectangle, IGUIElement* parent = nullptr,
                                      s32 id = -1, const wchar* text = nullptr) = 0;
    virtual IGUIStaticText* addStaticText(const wchar* text, const core::recti& rectangle, bool border = false,
                                          bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                          bool fillBackground = false) = 0;
    virtual IGUIEditBox* addEditBox(const wchar* text, const core::recti& rectangle, bool border = true,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
    /// Covers `rectangle`, or the whole screen when null.
    virtual IGUIInOutFader* addInOutFader(const core::recti* rectangle = nullptr, IGUIElement* parent = nullptr,
                                          s32 id = -1) = 0;
    /// An element that makes the elements put into it modal; it removes itself with its last child.
    virtual IGUIElement* addModalScreen(IGUIElement* parent = nullptr) = 0;
    /// Places itself across the top of the parent, below the bars already there.
    virtual IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    /// A window with `text` as its caption; a modal one is put into a new modal screen under `parent`, and
    /// the window is returned either way.
    virtual IGUIWindow* addWindow(const core::recti& rectangle, bool modal = false, const wchar* text = nullptr,
                                  IGUIElement* parent = nullptr, s32 id = -1) = 0;
    /// A box sized to its text, icon and the buttons `flags` selects (`EMessageBoxFlag` bits), centred in
    /// `parent`; a modal one is put into a new modal screen under `parent`. Null without a skin.
    virtual IGUIWindow* addMessageBox(const wchar* caption, const wchar* text = nullptr, bool modal = true,
                                      s32 flags = MESSAGEBOX_FLAG_OK, IGUIElement* parent = nullptr, s32 id = -1,
                                      video::ITexture* image = nullptr) = 0;
    /// A 350 x 300 dialog centred in `parent`; a modal one is put into a new modal screen under `parent`
    /// unless `parent` is one already.
    virtual IGUIColorSelectDialog* addColorSelectDialog(const wchar* title = nullptr, bool modal = true,
                                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
    /// A 350 x 250 dialog centred in `parent`, first changing to `startDirectory` when given; with
    /// `restoreWorkingDirectory` the working directory of now comes back when the dialog goes. Modal as
    /// `addColorSelectDialog`.
    virtual IGUIFileOpenDialog* addFileOpenDialog(const wchar* title = nullptr, bool modal = true,
                                                  IGUIElement* parent = nullptr, s32 id = -1,
                                                  bool restoreWorkingDirectory = false,
                                                  const c8* startDirectory = nullptr) = 0;
    /// Icons come from the skin's sprite bank, or from the built-in font's when the skin has none.
    virtual IGUIListBox* addListBox(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                    bool drawBackground = false) = 0;
    /// Takes the focus, and reports and closes itself when it loses it.
    virtual IGUIContextMenu* addContextMenu(const core::recti& rectangle, IGUIElement* parent = nullptr,
                                            s32 id = -1) = 0;
    /// A menu bar across the top of `parent`, as wide as it; it takes the height of the skin's menu font.
    virtual IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIComboBox* addComboBox(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    /// The text is shown as given until the value first changes.
    virtual IGUISpinBox* addSpinBox(const wchar* text, const core::recti& rectangle, bool border = true,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
    /// A tab control without tabs; add pages with its own `addTab`.
    virtual IGUITabControl* addTabControl(const core::recti& rectangle, IGUIElement* parent = nullptr,
                                          bool fillBackground = false, bool border = true, s32 id = -1) = 0;
    /// A page with number -1 that no tab control lists yet.
    virtual IGUITab* addTab(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUITable* addTable(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                bool drawBackground = false) = 0;
    /// Its icon font is the built-in font.
    virtual IGUITreeView* addTreeView(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                      bool drawBackground = false, bool scrollBarVertical = true,
                                      bool scrollBarHorizontal = false) = 0;
    virtual IGUIMeshViewer* addMeshViewer(const core::recti& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                          const wchar* text = nullptr) = 0;
};

/// A new environment with one reference for the caller. Every argument may be null; the non-null ones are
/// held.
IGUIEnvironment* createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                                      IOSServices* osServices);

} // namespace kel::gui
