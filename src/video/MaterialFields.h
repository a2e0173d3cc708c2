#pragma once

#include "kel/video/SMaterial.h"

#include <span>

// The one table of the material's render settings: `SMaterial::setFlag`, the override copy and the attribute
// form all walk it, so a setting is described once. Equality needs no table: it compares every field.
namespace kel::video::materialFields
{

/// The kind of a setting's attribute.
enum class Kind : u8
{
    /// No attribute.
    None,
    Bool,
    Int,
    /// An enumeration over `literals`.
    Enum,
};

/// When reading attributes sets a setting.
enum class Read : u8
{
    /// From the attribute, or the kind's default when it is missing.
    Always,
    /// Only when the attribute exists.
    WhenPresent,
    /// From the attribute, or on when it is missing.
    OnWhenMissing,
};

/// A setting, of the material or of each texture layer (`Holder`).
template <class Holder>
struct Setting
{
    /// The attribute key; layer settings append the layer number 1 to 4.
    const c8* key;
    Kind kind;
    Read read;
    const c8* const* literals;
    /// The `EMaterialFlag` that names the setting, or 0.
    u32 flag;
    /// The values `setFlag` gives for on and off; a setting that `setFlag` leaves alone has `switched` false.
    bool switched;
    s32 on;
    s32 off;
    /// Layer settings only: a key without the layer number, read as a bool, sets all four layers.
    bool sharedKey;
    s32 (*get)(const Holder&);
    /// Stores the low bits that the field holds.
    void (*set)(Holder&, s32);
};

using MaterialSetting = Setting<SMaterial>;
using LayerSetting = Setting<SMaterialLayer>;

/// The material's own settings, in the order of their attributes.
std::span<const MaterialSetting> materialSettings();
/// The settings of each texture layer, in the order of their attributes.
std::span<const LayerSetting> layerSettings();

/// The two wrap-mode settings of a layer, which also have a shared form of their own ("TextureWrap"N).
inline constexpr u32 WrapUSetting = 3;
inline constexpr u32 WrapVSetting = 4;

} // namespace kel::video::materialFields
