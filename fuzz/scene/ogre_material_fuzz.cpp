// Reads an Ogre material script from untrusted text: it ends, and no pass names more texture files than the
// text has bytes.
#include "FuzzChecks.h"
#include "scene/formats/ogre/OgreMaterialScript.h"

#include <string_view>

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::array<scene::ogre::SOgreMaterialRecord> materials;
    scene::ogre::readOgreMaterialScript(std::string_view(reinterpret_cast<const c8*>(data), size), materials);
    for (const scene::ogre::SOgreMaterialRecord& material : materials)
        for (const scene::ogre::SOgreTechniqueRecord& technique : material.techniques)
            for (const scene::ogre::SOgrePassRecord& pass : technique.passes)
                fuzz::require(pass.textureFiles.size() <= size);
    return 0;
}
