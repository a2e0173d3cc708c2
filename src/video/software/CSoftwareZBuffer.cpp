#include "video/software/CSoftwareZBuffer.h"

#include <algorithm>
#include <new>

namespace kel::video
{

CSoftwareZBuffer::CSoftwareZBuffer(const core::dimension2d<u32>& size) { setSize(size); }

void CSoftwareZBuffer::clear() { std::fill_n(values_.get(), count_, s16(0)); }

void CSoftwareZBuffer::setSize(const core::dimension2d<u32>& size)
{
    if (size == size_ && (values_ || count_ == 0))
        return;
    values_.reset();
    size_ = size;
    count_ = size_t(size.Width) * size.Height;
    if (count_ != 0)
        values_.reset(new (std::nothrow) s16[count_]);
    // A buffer that memory cannot hold is empty, and the renderers then draw nothing with depth.
    if (!values_)
    {
        size_ = core::dimension2d<u32>(0, 0);
        count_ = 0;
    }
}

ISoftwareZBuffer* createSoftwareZBuffer(const core::dimension2d<u32>& size) { return new CSoftwareZBuffer(size); }

} // namespace kel::video
