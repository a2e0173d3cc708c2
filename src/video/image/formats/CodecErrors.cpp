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
    core::stringc line("JPEG FATAL ERROR in ");
    line.append(errors->fileName);
    Logging::log(line.chars(), text, LOG_ERROR);
}

[[noreturn]] void jpegError(j_common_ptr jpeg)
{
    jpeg->err->output_message(jpeg);
    std::longjmp(reinterpret_cast<SJpegErrorManager*>(jpeg->err)->jump, 1);
}

} // namespace

void pngWarning(png_structp, png_const_charp message) { Logging::log("PNG warning", message, LOG_WARNING); }

void pngError(png_structp png, png_const_charp message)
{
    Logging::log("PNG fatal error", message, LOG_ERROR);
    png_longjmp(png, 1);
}

jpeg_error_mgr* installJpegErrors(SJpegErrorManager& errors, const c8* fileName)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegError;
    errors.manager.output_message = jpegMessage;
    errors.fileName = fileName;
    return &errors.manager;
}

} // namespace kel::video
