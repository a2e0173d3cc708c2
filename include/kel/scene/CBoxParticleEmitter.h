#pragma once

#include "kel/core/box3d.h"
#include "kel/scene/CParticleEmitterBase.h"

namespace kel::scene
{

/// Makes its particles anywhere in an axis-aligned box. A scene file keeps only the box's half extent, so a
/// read box is centred on the node.
class CBoxParticleEmitter : public CParticleEmitterBase
{
public:
    explicit CBoxParticleEmitter(const core::box3df& box = core::box3df(-10, 0, -10, 5, 30, 10),
                                 const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                                 KEL_PARTICLE_EMITTER_COMMON_PARAMETERS);

    u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) override;
    EParticleEmitterType getType() const override { return PARTICLE_EMITTER_BOX; }

    void setBox(const core::box3df& box) { Box = box; }
    const core::box3df& getBox() const { return Box; }

protected:
    void writeOwnAttributes(io::IAttributes& out, AttributePlace place) const override;
    void readOwnAttributes(io::IAttributes& in, AttributePlace place) override;

private:
    core::box3df Box;
};

} // namespace kel::scene
