#pragma once

#include "kel/core/string.h"
#include "kel/video/EMaterialType.h"
#include "kel/video/EPrimitiveType.h"

namespace kel::io
{
class IReadFile;
} // namespace kel::io

namespace kel::video
{

class IShaderConstantCallback;

/// Adds shader materials: material types drawn by programs that the application supplies.
///
/// Each operation returns the new material type number, or -1 when the driver cannot build the material (the
/// reason is logged). A null program text, file or an empty file name means no program of that kind. The
/// callback is held by the new material; `baseMaterial` is the built-in type whose render states it starts
/// from, and `userData` is handed to the callback on every draw.
class IShaderProgramServices
{
public:
    virtual ~IShaderProgramServices() = default;

    /// A material from assembly vertex and pixel programs.
    virtual s32 addShaderMaterial(const c8* vertexShaderProgram = nullptr, const c8* pixelShaderProgram = nullptr,
                                  IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID,
                                  s32 userData = 0) = 0;
    /// As `addShaderMaterial`, the programs read whole from the files' current positions. The files stay the
    /// caller's.
    virtual s32 addShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram, io::IReadFile* pixelShaderProgram,
                                           IShaderConstantCallback* callback = nullptr,
                                           s32 baseMaterial = MATERIAL_SOLID, s32 userData = 0) = 0;
    /// As `addShaderMaterial`, the programs read from the named files; -1 when a named file cannot be opened.
    virtual s32 addShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
                                           const io::path& pixelShaderProgramFileName,
                                           IShaderConstantCallback* callback = nullptr,
                                           s32 baseMaterial = MATERIAL_SOLID, s32 userData = 0) = 0;

    /// A material from high-level vertex, pixel and geometry programs. The entry-point names and compile targets
    /// are for graphics libraries that use them. The geometry program turns primitives of `inputType` into
    /// primitives of `outputType`, with at most `verticesOut` vertices each (0: the library's maximum).
    /// `shadingLanguage` is passed on unchanged.
    virtual s32 addHighLevelShaderMaterial(const c8* vertexShaderProgram, const c8* vertexShaderEntryPointName = "main",
                                           s32 vertexShaderTarget = 0, const c8* pixelShaderProgram = nullptr,
                                           const c8* pixelShaderEntryPointName = "main", s32 pixelShaderTarget = 0,
                                           const c8* geometryShaderProgram = nullptr,
                                           const c8* geometryShaderEntryPointName = "main",
                                           s32 geometryShaderTarget = 0, EPrimitiveType inputType = PRIMITIVE_TRIANGLES,
                                           EPrimitiveType outputType = PRIMITIVE_TRIANGLE_STRIP, u32 verticesOut = 0,
                                           IShaderConstantCallback* callback = nullptr,
                                           s32 baseMaterial = MATERIAL_SOLID, s32 userData = 0,
                                           s32 shadingLanguage = 0) = 0;
    /// As `addHighLevelShaderMaterial`, the programs read from the named files; -1 when a named file cannot be
    /// opened.
    virtual s32 addHighLevelShaderMaterialFromFiles(
        const io::path& vertexShaderProgramFileName, const c8* vertexShaderEntryPointName = "main",
        s32 vertexShaderTarget = 0, const io::path& pixelShaderProgramFileName = "",
        const c8* pixelShaderEntryPointName = "main", s32 pixelShaderTarget = 0,
        const io::path& geometryShaderProgramFileName = "", const c8* geometryShaderEntryPointName = "main",
        s32 geometryShaderTarget = 0, EPrimitiveType inputType = PRIMITIVE_TRIANGLES,
        EPrimitiveType outputType = PRIMITIVE_TRIANGLE_STRIP, u32 verticesOut = 0,
        IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID, s32 userData = 0,
        s32 shadingLanguage = 0) = 0;
    /// As `addHighLevelShaderMaterial`, the programs read whole from the files' current positions; one file may
    /// serve several programs. The files stay the caller's.
    virtual s32 addHighLevelShaderMaterialFromFiles(
        io::IReadFile* vertexShaderProgram, const c8* vertexShaderEntryPointName = "main", s32 vertexShaderTarget = 0,
        io::IReadFile* pixelShaderProgram = nullptr, const c8* pixelShaderEntryPointName = "main",
        s32 pixelShaderTarget = 0, io::IReadFile* geometryShaderProgram = nullptr,
        const c8* geometryShaderEntryPointName = "main", s32 geometryShaderTarget = 0,
        EPrimitiveType inputType = PRIMITIVE_TRIANGLES, EPrimitiveType outputType = PRIMITIVE_TRIANGLE_STRIP,
        u32 verticesOut = 0, IShaderConstantCallback* callback = nullptr, s32 baseMaterial = MATERIAL_SOLID,
        s32 userData = 0, s32 shadingLanguage = 0) = 0;
};

} // namespace kel::video
