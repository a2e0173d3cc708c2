#include "kel/core/Logging.h"
#include "video/image/formats/CImageFormat.h"
#include "video/image/formats/ImageFormats.h"

namespace kel::video
{
namespace
{

/// Accepts the name of PSD files but writes none.
class CImageWriterPSD : public CImageWriterBase
{
public:
    CImageWriterPSD() : CImageWriterBase("psd") {}

    bool writeImage(io::IWriteFile*, IImage*, u32) const override
    {
        Logging::log("PSD writer not yet implemented. Image not written.", LOG_WARNING);
        return false;
    }
};

} // namespace

IImageWriter* createImageWriterPSD() { return new CImageWriterPSD(); }

} // namespace kel::video
