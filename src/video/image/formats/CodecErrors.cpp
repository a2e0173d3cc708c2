#include "video/image/formats/CodecErrors.h"

#include "kel/core/Logging.h"
#include "kel/core/string.h"

namespace kel::video
{
namespace
{

void jpegMessage(j_common_ptr jpeg)
{
    char text[JMSG_LENGTH_MAX];
    jpeg->err->format_message(jpeg, text);
    const auto* errors = reinterpret_cast<const SJpegErrorManager*>(jpeg->err);
    if (ranOutOfMemory(
            [&]
            {
                core::stringc line("JPEG FATAL ERROR in ");
                line.append(errors->fileName);
                Logging::log(line.chars(), text, LOG_ERROR);
            }))
        jpegOutOfMemory(jpeg);
}

[[noreturn]] void jpegError(j_common_ptr jpeg)
{
    jpeg->err->output_message(jpeg);
    std::longjmp(reinterpret_cast<SJpegErrorManager*>(jpeg->err)->jump, 1);
}

} // namespace

void pngWarning(png_structp png, png_const_charp message)
{
    if (ranOutOfMemory([&] { Logging::log("PNG warning", message, LOG_WARNING); }))
        pngOutOfMemory(png);
}

void pngError(png_structp png, png_const_charp message)
{
    if (ranOutOfMemory([&] { Logging::log("PNG fatal error", message, LOG_ERROR); }))
        pngOutOfMemory(png);
    png_longjmp(png, 1);
}

void pngOutOfMemory(png_structp png)
{
    if (auto* errors = static_cast<SPngErrors*>(png_get_error_ptr(png)))
        errors->outOfMemory = true;
    png_longjmp(png, 1);
}

jpeg_error_mgr* installJpegErrors(SJpegErrorManager& errors, const c8* fileName)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegError;
    errors.manager.output_message = jpegMessage;
    errors.fileName = fileName;
    errors.outOfMemory = false;
    return &errors.manager;
}

void jpegOutOfMemory(j_common_ptr jpeg)
{
    auto* errors = reinterpret_cast<SJpegErrorManager*>(jpeg->err);
    errors->outOfMemory = true;
    std::longjmp(errors->jump, 1);
}

} // namespace kel::video
