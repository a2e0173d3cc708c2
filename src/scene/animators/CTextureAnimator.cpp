/*
 * Shows a sequence of textures on a node by choosing one from the elapsed time and setting it in
 * the first layer of each of its materials. Construction and reading attributes fill the list
 * first and then recompute the finish time, which animateNode() uses to end a sequence that does
 * not loop. After the end the last texture is shown.
 */
#include "scene/animators/CTextureAnimator.h"

#include "core/ClockTime.h"
#include "kel/io/IAttributes.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/ISceneNode.h"
#include "kel/video/SMaterial.h"
#include "scene/animators/AnimatorHelpers.h"

namespace kel::scene
{

CTextureAnimator::CTextureAnimator(const core::array<video::ITexture*>& textures, u32 timePerFrame, bool loop,
                                   u32 startTime)
    : TimePerFrame(timePerFrame),
      StartTime(startTime),
      Loop(loop)
{
    Textures.reallocate(textures.size());
    for (video::ITexture* texture : textures)
        Textures.push_back(RefPtr<video::ITexture>(texture));
    recomputeFinishTime();
}

void CTextureAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    const u32 n = Textures.size();
    if (!node || n == 0)
        return;
    // With 100 ms per frame and 4 textures, 250 ms selects frame 2; in a loop, 450 ms gives 4 % 4
    // = 0, the first texture again.
    u32 frame;
    // A zero frame time must be caught here, since the frame number is found by dividing by it.
    if (TimePerFrame == 0)
    {
        // Every frame takes no time: the sequence is over at once.
        if (!Loop)
            HasFinished = true;
        frame = n - 1;
    }
    // Times since the start, not the times themselves, are compared: they stay right across the clock's wrap.
    else if (Loop || core::millisecondsSince(StartTime, timeMs) < core::millisecondsSince(StartTime, FinishTime))
        frame = (core::millisecondsSince(StartTime, timeMs) / TimePerFrame) % n;
    else
    {
        HasFinished = true;
        frame = n - 1;
    }
    video::ITexture* texture = Textures[frame].get();
    for (u32 i = 0; i < node->getMaterialCount(); ++i)
        node->getMaterial(i).TextureLayer[0].Texture = texture;
}

ISceneNodeAnimator* CTextureAnimator::createClone(ISceneNode*, ISceneManager*)
{
    core::array<video::ITexture*> textures;
    textures.reallocate(Textures.size());
    for (const RefPtr<video::ITexture>& texture : Textures)
        textures.push_back(texture.get());
    // The constructor wraps the plain pointers in references of its own, and the same StartTime
    // keeps the copy in step with this animator.
    return new CTextureAnimator(textures, TimePerFrame, Loop, StartTime);
}

void CTextureAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    out->addInt("TimePerFrame", s32(TimePerFrame));
    out->addBool("Loop", Loop);
    const bool editor = options && (options->Flags & io::ATTRIBUTE_READ_WRITE_FOR_EDITOR);
    const u32 count = Textures.size() + (editor ? 1 : 0);
    for (u32 i = 0; i < count; ++i)
        out->addTexture(numberedName("Texture", i + 1).chars(), i < Textures.size() ? Textures[i].get() : nullptr);
}

void CTextureAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    const s32 time = in->getInt("TimePerFrame");
    TimePerFrame = time > 0 ? u32(time) : 0;
    Loop = in->getBool("Loop");
    Textures.clear();
    for (u32 number = 1;; ++number)
    {
        const core::stringc name = numberedName("Texture", number);
        if (!in->hasAttribute(name.chars()))
            break;
        // A null texture is skipped without ending the scan, so the empty slot written for an
        // editor adds no frame; the first missing number ends it.
        if (video::ITexture* texture = in->getTexture(name.chars()))
            Textures.push_back(RefPtr<video::ITexture>(texture));
    }
    // The finish time belonged to the list the animator was built with.
    recomputeFinishTime();
    // A sequence that was over is judged anew by the next animateNode(), with the values just
    // read.
    HasFinished = false;
}

} // namespace kel::scene
