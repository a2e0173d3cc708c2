#pragma once

#include "kel/core/types.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <stdexcept>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

// The error and warning routines that the PNG and JPEG readers and writers hand to their libraries. An error
// logs and jumps back to the caller's setjmp: the frames it crosses hold nothing with a destructor. No exception
// may pass through the libraries' frames either, so memory running out in what they call back (a log line, a
// write) is noted and jumps back too; the caller frees the library's state and then reports it.
namespace kel::video
{

/// Runs `step`, code of ours that a codec library calls; true when it ran out of memory (nothing leaves).
template <class Step>
bool ranOutOfMemory(Step&& step) noexcept
{
    try
    {
        step();
        return false;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }
    return true;
}

/// What the PNG routines note while the library runs; its address is the library's error pointer.
struct SPngErrors
{
    bool outOfMemory = false;
};

/// Logs "PNG warning" with the library's text; decoding goes on.
void pngWarning(png_structp png, png_const_charp message);
/// Logs "PNG fatal error" with the library's text and jumps back to the setjmp of `png_jmpbuf`.
[[noreturn]] void pngError(png_structp png, png_const_charp message);
/// Notes in the library's `SPngErrors` that memory ran out and jumps back to the setjmp of `png_jmpbuf`.
[[noreturn]] void pngOutOfMemory(png_structp png);

/// A libjpeg error manager whose errors log "JPEG FATAL ERROR in " and the file name, with the library's
/// message as hint, and then jump to `jump`. Warnings are logged the same way.
struct SJpegErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    const c8* fileName;
    /// Set when memory ran out in a routine that the library called.
    bool outOfMemory;
};

/// Fills `errors` and makes it the error manager of the object that `jpeg` will be created as.
jpeg_error_mgr* installJpegErrors(SJpegErrorManager& errors, const c8* fileName);
/// Notes in the error manager that memory ran out and jumps to its `jump`.
[[noreturn]] void jpegOutOfMemory(j_common_ptr jpeg);

} // namespace kel::video
