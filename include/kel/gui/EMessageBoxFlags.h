#pragma once

#include "kel/core/types.h"

namespace kel::gui
{

/// The buttons a message box shows, as bits of its flags value; they stand left to right in this order.
enum EMessageBoxFlag : s32
{
    MESSAGEBOX_FLAG_OK = 1,
    MESSAGEBOX_FLAG_CANCEL = 2,
    MESSAGEBOX_FLAG_YES = 4,
    MESSAGEBOX_FLAG_NO = 8,
};

} // namespace kel::gui
