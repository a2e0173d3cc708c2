#pragma once

#include "core/Utf8.h"
#include "io/attributes/IAttribute.h"
#include "kel/core/RefPtr.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"

namespace kel::io
{

/// A texture of the video driver, written as its name. Its text is the name it was given under (the override
/// file name) when there is one, else the texture's own name, else "0" for no texture.
class CTextureAttribute final : public IAttribute
{
public:
    CTextureAttribute(video::ITexture* texture, video::IVideoDriver* driver, const path& fileName)
        : IAttribute(ATTRIBUTE_TEXTURE),
          texture_(texture),
          driver_(driver),
          overrideName_(fileName)
    {
    }

    static bool holds(EAttributeType type) { return type == ATTRIBUTE_TEXTURE; }

    bool getBool() const override { return texture_; }
    core::stringc getString() const override
    {
        if (!overrideName_.empty())
            return overrideName_;
        return texture_ ? texture_->getName() : path("0");
    }
    core::stringw getStringW() const override { return core::fromUtf8(getString()); }

    /// Fetches the texture of that name from the driver and keeps the name. The empty text and "0" mean no
    /// texture; without a driver, or when the driver has no such texture, only the name is kept.
    void setString(const c8* text) override
    {
        const std::string_view name = text ? text : "";
        if (name.empty() || name == "0")
        {
            texture_ = nullptr;
            overrideName_.clear();
            return;
        }
        texture_ = driver_ ? driver_->getTexture(path(name)) : nullptr;
        overrideName_ = name;
    }

    /// The name in UTF-8, as `setString` takes it.
    void setStringW(const wchar* text) override { setString(core::nameToUtf8(text).chars()); }

    video::ITexture* getTexture() const { return texture_; }
    /// Holds `texture` (the one held already stays as it is).
    void setTexture(video::ITexture* texture) { texture_ = texture; }
    /// Holds `texture`, written under `fileName` when that is not empty.
    void setTexture(video::ITexture* texture, const path& fileName)
    {
        setTexture(texture);
        overrideName_ = fileName;
    }

private:
    RefPtr<video::ITexture> texture_;
    RefPtr<video::IVideoDriver> driver_;
    path overrideName_;
};

} // namespace kel::io
