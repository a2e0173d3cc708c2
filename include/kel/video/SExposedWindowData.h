#pragma once

namespace kel::video
{

/// Platform handles of the window a frame is presented in. The driver base only stores and returns them; a
/// driver that presents into a window of its own reads `Window`.
struct SExposedWindowData
{
    void* Display = nullptr;
    void* Window = nullptr;
    void* Context = nullptr;
};

} // namespace kel::video
