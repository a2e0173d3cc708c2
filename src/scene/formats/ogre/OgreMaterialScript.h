#pragma once

#include "scene/formats/ogre/OgreRecords.h"

#include <string_view>

namespace kel::scene::ogre
{

/// Reads the material, technique, pass and texture unit blocks of a material script, appending a record for
/// each material; program definitions are skipped, and an unknown word at the top level ends the script
/// (logged). Never fails: whatever was read before the text ended stays.
void readOgreMaterialScript(std::string_view text, core::array<SOgreMaterialRecord>& materials);

} // namespace kel::scene::ogre
