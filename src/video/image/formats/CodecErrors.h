#pragma once

#include "kel/core/types.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

// The error and warning routines that the PNG and JPEG readers and writers hand to their libraries. An error
// logs and jumps back to the caller's setjmp: the frames it crosses hold nothing with a destructor.
namespace kel::video
{

/// Logs "PNG warning" with the library's text; decoding goes on.
void pngWarning(png_structp png, png_const_charp message);
/// Logs "PNG fatal error" with the library's text and jumps back to the setjmp of `png_jmpbuf`.
[[noreturn]] void pngError(png_structp png, png_const_charp message);

/// A libjpeg error manager whose errors log "JPEG FATAL ERROR in " and the file name, with the library's
/// message as hint, and then jump to `jump`. Warnings are logged the same way.
struct SJpegErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    const c8* fileName;
};

/// Fills `errors` and makes it the error manager of the object that `jpeg` will be created as.
jpeg_error_mgr* installJpegErrors(SJpegErrorManager& errors, const c8* fileName);

} // namespace kel::video
