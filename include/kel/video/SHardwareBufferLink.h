#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IMeshBuffer.h"

namespace kel::video
{

/// Ties a mesh buffer to the copy of its arrays that a driver keeps in graphics memory. The driver owns its links
/// and deletes them through this base; drivers derive their own links and add their buffer handles.
struct SHardwareBufferLink
{
    explicit SHardwareBufferLink(const scene::IMeshBuffer* meshBuffer) : MeshBuffer(meshBuffer) {}
    SHardwareBufferLink(const SHardwareBufferLink&) = delete;
    SHardwareBufferLink& operator=(const SHardwareBufferLink&) = delete;
    virtual ~SHardwareBufferLink() = default;

    /// The mesh buffer, held.
    RefPtr<const scene::IMeshBuffer> MeshBuffer;
    /// The mesh buffer's change ids at the last upload.
    u32 ChangedIdVertex = 0;
    u32 ChangedIdIndex = 0;
    /// Frames ended since the link was last drawn.
    u32 LastUsed = 0;
    /// The hints the arrays were uploaded with.
    scene::EHardwareMappingHint MappedVertex = scene::HARDWARE_MAPPING_NEVER;
    scene::EHardwareMappingHint MappedIndex = scene::HARDWARE_MAPPING_NEVER;
};

} // namespace kel::video
