#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// A framed, draggable dialog listing the file system's working directory, which it changes as the user
/// navigates. It reports a chosen file with `GUI_EVENT_FILE_SELECTED`, a chosen directory with
/// `GUI_EVENT_DIRECTORY_SELECTED` and cancellation with `GUI_EVENT_FILE_DIALOG_CANCELLED` to its parent.
class IGUIFileOpenDialog : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// The chosen file's full name as the listing gives it, widened byte by byte; empty when none is chosen.
    virtual const wchar* getFileName() const = 0;
    /// The chosen directory, flattened; empty while a file is chosen.
    virtual const io::path& getDirectoryName() = 0;
};

} // namespace kel::gui
