#pragma once

#include "gui/dialogs/DialogFrame.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIFileOpenDialog.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/io/IFileEntryList.h"
#include "kel/io/IFileSystem.h"

namespace kel::gui
{

/// A 350 x 250 dialog centred in its parent, which must exist. Without a file system in the environment it
/// is an empty frame. Names are shown in the user's character encoding without touching the process's
/// locale; names that encoding cannot read are shown byte by byte.
class CGUIFileOpenDialog : public IGUIFileOpenDialog
{
public:
    CGUIFileOpenDialog(const wchar* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       bool restoreWorkingDirectory, const c8* startDirectory);
    ~CGUIFileOpenDialog() override;

    const wchar* getFileName() const override { return fileName_.chars(); }
    const io::path& getDirectoryName() override;
    bool OnEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    /// Lists the working directory again and shows it in the edit box.
    void fillListBox();
    /// Takes entry `index` of the listing (none for -1) as the chosen file or directory.
    void choose(s32 index);
    bool onGUIEvent(const SEvent& event);
    bool onMouse(const SEvent::SMouseInput& mouse);

    SDialogDrag drag_;
    core::stringw fileName_;
    io::path directoryName_;
    /// The edit box shows the working directory byte by byte: its encoding could not read it.
    bool directoryShownBytewise_ = false;
    io::path restoreDirectory_;
    io::path startDirectory_;
    RefPtr<IGUIButton> closeButton_;
    RefPtr<IGUIButton> okButton_;
    RefPtr<IGUIButton> cancelButton_;
    RefPtr<IGUIListBox> fileBox_;
    RefPtr<IGUIEditBox> fileNameText_;
    RefPtr<io::IFileSystem> fileSystem_;
    RefPtr<io::IFileEntryList> fileList_;
};

} // namespace kel::gui
