/*
 * Shows the file system's working directory as a list with an edit box above it, and lets the user
 * pick a file or move to another directory. fillListBox reads the directory into fileList_ and the
 * list box in the same order, and choose turns a selected row into either fileName_ or
 * directoryName_. Button, list and edit box events meet in onGUIEvent, which reports the choice to
 * the parent. Browsing changes the working directory of the shared file system, so the constructor
 * can record the old one for the destructor to restore. Conversion helpers at the top translate
 * between path bytes and displayed text.
 */
#include "gui/dialogs/CGUIFileOpenDialog.h"

#include "gui/ElementEnvironment.h"
#include "gui/dialogs/DialogFrame.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

#include <cwchar>
#include <locale>
#include <vector>

namespace kel::gui
{

namespace
{

constexpr s32 Width = 350, Height = 250;

using Codec = std::codecvt<wchar_t, char, std::mbstate_t>;

/// The user's character encoding, read once into a locale object of our own: the process's locale, which
/// every "%f" of the engine follows, stays as it is.
const Codec& userCodec()
{
    static const std::locale user = []
    {
        try
        {
            // An empty name asks for the user's preferred locale; the constructor throws when the
            // system does not provide it, and the classic "C" locale steps in.
            return std::locale("");
        }
        catch (const std::exception&)
        {
            return std::locale::classic();
        }
    }();
    // The facet belongs to the locale, so the reference stays valid because that locale is static.
    return std::use_facet<Codec>(user);
}

core::stringw widenBytes(const io::path& bytes)
{
    core::stringw wide;
    wide.reserve(bytes.size());
    // The step through u8 keeps bytes above 127 from being sign-extended: byte 0xE9 becomes
    // character 0xE9. narrowBytes reverses this exactly.
    for (c8 c : bytes)
        wide.append(wchar(u8(c)));
    return wide;
}

/// `bytes` in the user's encoding; byte by byte where that encoding cannot read them, which `bytewise` tells.
core::stringw toDisplay(const io::path& bytes, bool* bytewise = nullptr)
{
    if (bytewise)
        *bytewise = false;
    if (bytes.empty())
        return {};
    const Codec& codec = userCodec();
    std::mbstate_t state{};
    // One wide character is reserved per byte. A result that needed more room would not be
    // reported as ok and would take the fallback below.
    std::vector<wchar_t> wide(bytes.size());
    const char* from = bytes.data();
    const char* fromNext = nullptr;
    wchar_t* to = wide.data();
    wchar_t* toNext = nullptr;
    // A sequence cut off at the end also counts as unreadable, hence the check that the input was
    // used up. In a UTF-8 locale the bytes C3 A9 become one character, while a lone E9 goes to
    // widenBytes.
    if (codec.in(state, from, from + bytes.size(), fromNext, to, to + wide.size(), toNext) != Codec::ok ||
        fromNext != from + bytes.size())
    {
        if (bytewise)
            *bytewise = true;
        return widenBytes(bytes);
    }
    return core::stringw(wide.data(), u32(toNext - to));
}

// Succeeds when each character fits in one byte; on failure `bytes` keeps its old value.
bool narrowBytes(const core::stringw& text, io::path& bytes)
{
    io::path plain;
    for (wchar c : text)
    {
        if (u32(c) > 0xFF)
            return false;
        plain.append(c8(u8(c)));
    }
    bytes = plain;
    return true;
}

/// `text` in the user's encoding. False when that encoding cannot write it, so that no character is cut into
/// another.
bool encodeForUser(const core::stringw& text, io::path& bytes)
{
    const Codec& codec = userCodec();
    std::mbstate_t state{};
    // Room for the longest encoding of each character; the extra byte keeps the buffer from being
    // empty when the text is.
    std::vector<char> narrow(size_t(text.size()) * size_t(codec.max_length() > 0 ? codec.max_length() : 1) + 1);
    const wchar_t* from = text.data();
    const wchar_t* fromNext = nullptr;
    char* toNext = nullptr;
    if (codec.out(state, from, from + text.size(), fromNext, narrow.data(), narrow.data() + narrow.size(), toNext) !=
            Codec::ok ||
        fromNext != from + text.size())
        return false;
    bytes = io::path(narrow.data(), u32(toNext - narrow.data()));
    return true;
}

} // namespace

CGUIFileOpenDialog::CGUIFileOpenDialog(const wchar* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                       bool restoreWorkingDirectory, const c8* startDirectory)
    : IGUIFileOpenDialog(GUI_ELEMENT_FILE_OPEN_DIALOG, environment, dialogParent(parent, environment), id,
                         centredIn(dialogParent(parent, environment), {Width, Height}))
{
    if (title)
        setText(title);
    fileSystem_ = environment->getFileSystem();
    // The controls stay null in this case, which is why later code checks the file system or the
    // pointers first.
    if (!fileSystem_)
        return;
    // This must come before the change to the start directory, or the destructor would return to
    // the wrong place. An empty restoreDirectory_ means that nothing is to be restored.
    if (restoreWorkingDirectory)
        restoreDirectory_ = fileSystem_->getWorkingDirectory();
    if (startDirectory)
    {
        startDirectory_ = startDirectory;
        fileSystem_->changeWorkingDirectory(startDirectory_);
    }

    closeButton_ = addDialogCloseButton(environment, this);
    okButton_ = addDialogButton(environment, this, 30, GUI_TEXT_MESSAGE_BOX_OKAY, L"OK");
    cancelButton_ = addDialogButton(environment, this, 55, GUI_TEXT_MESSAGE_BOX_CANCEL, L"Cancel");
    fileBox_ = environment->addListBox({10, 55, Width - 90, 230}, this, -1, true);
    fileBox_->setSubElement(true);
    fileBox_->setAlignment(GUI_ALIGNMENT_UPPER_LEFT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                           GUI_ALIGNMENT_LOWER_RIGHT);
    fileNameText_ = environment->addEditBox(nullptr, {10, 30, Width - 90, 50}, true, this, -1);
    fileNameText_->setSubElement(true);
    fileNameText_->setAlignment(GUI_ALIGNMENT_UPPER_LEFT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                                GUI_ALIGNMENT_UPPER_LEFT);
    setTabGroup(true);
    // Comes last because it fills the list box and the edit box created above.
    fillListBox();
}

// The directory is restored when the last reference to the dialog goes, which can be later than
// its removal from the parent.
CGUIFileOpenDialog::~CGUIFileOpenDialog()
{
    if (fileSystem_ && !restoreDirectory_.empty())
        fileSystem_->changeWorkingDirectory(restoreDirectory_);
}

const io::path& CGUIFileOpenDialog::getDirectoryName()
{
    // An empty name stays empty: flattening would turn it into the root.
    if (fileSystem_ && !directoryName_.empty())
        fileSystem_->flattenPath(directoryName_);
    return directoryName_;
}

void CGUIFileOpenDialog::fillListBox()
{
    IGUISkin* skin = skinOf(*this);
    if (!fileSystem_ || !fileBox_ || !skin)
        return;
    fileBox_->clear();
    fileList_ = adopt(fileSystem_->createFileList());
    const u32 count = fileList_ ? fileList_->getFileCount() : 0;
    // Rows are added in the order of fileList_, so a row number in the list box is also an index
    // into fileList_; choose depends on this.
    for (u32 i = 0; i < count; ++i)
        fileBox_->addItem(toDisplay(fileList_->getFileName(i)).chars(),
                          s32(skin->getIcon(fileList_->isDirectory(i) ? GUI_ICON_DIRECTORY : GUI_ICON_FILE)));
    if (fileNameText_)
    {
        // After a fresh listing the working directory itself counts as the chosen directory, so OK
        // reports it even if no row was selected.
        directoryName_ = fileSystem_->getWorkingDirectory();
        fileNameText_->setText(toDisplay(directoryName_, &directoryShownBytewise_).chars());
    }
}

// Leaves at most one of fileName_ and directoryName_ filled. An index outside the listing, such as
// -1 for no selection, empties both.
void CGUIFileOpenDialog::choose(s32 index)
{
    const bool valid = fileList_ && index >= 0 && u32(index) < fileList_->getFileCount();
    const io::path name = valid ? fileList_->getFullFileName(u32(index)) : io::path();
    if (valid && fileList_->isDirectory(u32(index)))
    {
        fileName_.clear();
        directoryName_ = name;
    }
    else
    {
        directoryName_.clear();
        // Widened byte by byte and not decoded for display, so getFileName carries the exact bytes
        // of the path, one per character.
        fileName_ = widenBytes(name);
    }
}

bool CGUIFileOpenDialog::onGUIEvent(const SEvent& event)
{
    const IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType)
    {
    case GUI_EVENT_FOCUS_LOST:
        drag_.active = false;
        break;
    case GUI_EVENT_BUTTON_CLICKED:
        if (caller && (caller == closeButton_.get() || caller == cancelButton_.get()))
        {
            // Keeps the dialog alive through the parent's handler and remove(), either of which
            // may drop the last other reference.
            const RefPtr<IGUIElement> self(this);
            sendToParent(GUI_EVENT_FILE_DIALOG_CANCELLED);
            remove();
            return true;
        }
        if (caller && caller == okButton_.get())
        {
            const RefPtr<IGUIElement> self(this);
            // A directory is reported but leaves the dialog open; a chosen file closes it.
            if (!directoryName_.empty())
                sendToParent(GUI_EVENT_DIRECTORY_SELECTED);
            if (!fileName_.empty())
            {
                sendToParent(GUI_EVENT_FILE_SELECTED);
                remove();
                return true;
            }
        }
        break;
    case GUI_EVENT_LISTBOX_CHANGED:
        if (fileList_ && fileSystem_)
        {
            choose(fileBox_->getSelected());
            return true;
        }
        break;
    case GUI_EVENT_LISTBOX_SELECTED_AGAIN:
        if (fileList_ && fileSystem_)
        {
            choose(fileBox_->getSelected());
            // Selecting a directory again opens it, and fillListBox then sets directoryName_ to
            // the new working directory. A file selected again just stays chosen until OK.
            if (!directoryName_.empty())
            {
                // The entry's whole name: in an archive a bare name is not relative to the working directory.
                fileSystem_->changeWorkingDirectory(directoryName_);
                fillListBox();
                fileName_.clear();
            }
            return true;
        }
        break;
    case GUI_EVENT_EDITBOX_ENTER:
        if (caller && caller == fileNameText_.get() && fileSystem_)
        {
            // The text stands for bytes in the way the directory was shown, or else the other way.
            const core::stringw typed(fileNameText_->getText());
            bool entered = false;
            // Two passes, the second skipped once a directory was entered. If the directory was
            // shown byte by byte, a typed character 0xE9 is first tried as that single byte and
            // then in the user's encoding, C3 A9 under UTF-8. If both fail, the list and the text
            // stay as they are.
            for (bool bytewise : {directoryShownBytewise_, !directoryShownBytewise_})
            {
                io::path bytes;
                if (!entered && (bytewise ? narrowBytes(typed, bytes) : encodeForUser(typed, bytes)))
                    entered = fileSystem_->changeWorkingDirectory(bytes);
            }
            if (entered)
            {
                fillListBox();
                fileName_.clear();
            }
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

bool CGUIFileOpenDialog::onMouse(const SEvent::SMouseInput& mouse)
{
    // Dragging comes first, so a mouse event that the drag uses does not reach the list or the
    // base class.
    if (drag_.onMouse(this, mouse, true))
        return true;
    SEvent event{};
    event.EventType = EVENT_MOUSE_INPUT;
    event.MouseInput = mouse;
    // The wheel scrolls the list even when the pointer is elsewhere on the dialog.
    if (mouse.Event == MOUSE_WHEEL && fileBox_)
        return fileBox_->OnEvent(event);
    return IGUIElement::OnEvent(event);
}

bool CGUIFileOpenDialog::OnEvent(const SEvent& event)
{
    if (isEnabled())
    {
        if (event.EventType == EVENT_GUI)
            return onGUIEvent(event);
        if (event.EventType == EVENT_MOUSE_INPUT)
            return onMouse(event.MouseInput);
    }
    return IGUIElement::OnEvent(event);
}

void CGUIFileOpenDialog::draw()
{
    if (!visible_)
        return;
    drawDialogFrame(this, text_);
    IGUIElement::draw();
}

void CGUIFileOpenDialog::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addString("StartDirectory", startDirectory_.chars());
    // Saved as a yes or no without the path: a dialog that reads it back returns to the directory
    // that is current at that time.
    out->addBool("RestoreDirectory", !restoreDirectory_.empty());
}

void CGUIFileOpenDialog::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    startDirectory_ = in->getString("StartDirectory");
    if (fileSystem_)
    {
        // Taken before the change to the start directory below, as in the constructor; the other
        // order would make the destructor restore the start directory.
        restoreDirectory_ = in->getBool("RestoreDirectory") ? fileSystem_->getWorkingDirectory() : io::path();
        if (!startDirectory_.empty())
        {
            fileSystem_->changeWorkingDirectory(startDirectory_);
            fillListBox();
        }
    }
    IGUIElement::deserializeAttributes(in, options);
}

} // namespace kel::gui
