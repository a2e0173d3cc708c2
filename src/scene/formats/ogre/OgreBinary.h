#pragma once

#include "kel/core/ByteReader.h"
#include "scene/formats/ogre/OgreRecords.h"

#include <span>

namespace kel::scene::ogre
{

/// The chunks of a mesh file after its header, and the skeletons they ask for.
struct SOgreMeshFile
{
    core::array<SOgreMeshRecord> meshes;
    /// One name per mesh chunk: its skeleton link, or empty when it has none.
    core::array<core::stringc> skeletonLinks;
};

/// Byte order and version of a mesh file's header; false when it is not an accepted mesh file.
bool readOgreMeshHeader(core::ByteReader& in, bool& bigEndian);

/// Reads the chunks of a mesh file, `in` standing after the header. Known chunks are read by their contents,
/// since writers get the lengths of the larger ones wrong; unknown ones are skipped by their length. False,
/// with a logged reason, when the data ends inside a field.
bool readOgreMeshChunks(core::ByteReader in, bool bigEndian, SOgreMeshFile& file);

/// Reads a whole skeleton file, in the byte order of its own header, appending its bones and animations.
/// False without a message (and nothing appended) when the header or version is not a skeleton's, or the data
/// ends inside a field.
bool readOgreSkeleton(std::span<const u8> bytes, SOgreSkeleton& skeleton);

} // namespace kel::scene::ogre
