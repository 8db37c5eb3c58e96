#include "basictools/platform/RuntimeFreeType.h"

#include "basictools/platform/RuntimeLibrary.h"

#include <ft2build.h>

// The header declares its functions exported; here they are the module's own forwarders.
#include <freetype/config/public-macros.h>
#undef FT_PUBLIC_FUNCTION_ATTRIBUTE
#define FT_PUBLIC_FUNCTION_ATTRIBUTE __attribute__((visibility("hidden")))
#include FT_FREETYPE_H

namespace {

// Every FreeType function the plug-in calls.
#define VELMORA_FREETYPE_FUNCTIONS(X)                                                                                  \
    X(FT_Done_Face)                                                                                                    \
    X(FT_Done_FreeType)                                                                                                \
    X(FT_Get_Char_Index)                                                                                               \
    X(FT_Get_First_Char)                                                                                               \
    X(FT_Get_Kerning)                                                                                                  \
    X(FT_Get_Next_Char)                                                                                                \
    X(FT_Init_FreeType)                                                                                                \
    X(FT_Load_Glyph)                                                                                                   \
    X(FT_New_Face)                                                                                                     \
    X(FT_New_Memory_Face)                                                                                              \
    X(FT_Select_Charmap)                                                                                               \
    X(FT_Set_Charmap)

struct Functions
{
    VELMORA_RUNTIME_FUNCTIONS(VELMORA_FREETYPE_FUNCTIONS)
};

constinit Velmora::RuntimeLibrary<Functions> sFreeType(Velmora::RuntimeFreeType::kLibraryName, "gui",
                                                       "Fonts are not listed or drawn");
static_assert(std::is_trivially_destructible_v<decltype(sFreeType)>);

} // namespace

namespace Velmora::RuntimeFreeType {

bool IsAvailable()
{
    return sFreeType.Get() != nullptr;
}

bool UseLibrary(const char* inName)
{
    return sFreeType.Use(inName);
}

} // namespace Velmora::RuntimeFreeType

// Without the library FreeType does not start and no face opens; with neither, every other call
// answers as FreeType does for a handle it never made, its outputs cleared (the toolkit walks the
// character codes until the glyph index given back is 0).
#define VELMORA_FREETYPE_HIDDEN extern "C" __attribute__((visibility("hidden")))

VELMORA_FREETYPE_HIDDEN FT_Error FT_Init_FreeType(FT_Library* outLibrary)
{
    if (const auto* functions = sFreeType.Get())
        return functions->FT_Init_FreeType(outLibrary);
    if (outLibrary != nullptr)
        *outLibrary = nullptr;
    return FT_Err_Cannot_Open_Resource;
}

VELMORA_FREETYPE_HIDDEN FT_Error FT_New_Face(FT_Library inLibrary, const char* inPath, FT_Long inIndex,
                                             FT_Face* outFace)
{
    if (const auto* functions = sFreeType.Get())
        return functions->FT_New_Face(inLibrary, inPath, inIndex, outFace);
    if (outFace != nullptr)
        *outFace = nullptr;
    return FT_Err_Cannot_Open_Resource;
}

VELMORA_FREETYPE_HIDDEN FT_Error FT_New_Memory_Face(FT_Library inLibrary, const FT_Byte* inData, FT_Long inSize,
                                                    FT_Long inIndex, FT_Face* outFace)
{
    if (const auto* functions = sFreeType.Get())
        return functions->FT_New_Memory_Face(inLibrary, inData, inSize, inIndex, outFace);
    if (outFace != nullptr)
        *outFace = nullptr;
    return FT_Err_Cannot_Open_Resource;
}

VELMORA_FREETYPE_HIDDEN FT_ULong FT_Get_First_Char(FT_Face inFace, FT_UInt* outGlyph)
{
    if (const auto* functions = sFreeType.Get())
        return functions->FT_Get_First_Char(inFace, outGlyph);
    if (outGlyph != nullptr)
        *outGlyph = 0;
    return 0;
}

VELMORA_FREETYPE_HIDDEN FT_ULong FT_Get_Next_Char(FT_Face inFace, FT_ULong inCode, FT_UInt* outGlyph)
{
    if (const auto* functions = sFreeType.Get())
        return functions->FT_Get_Next_Char(inFace, inCode, outGlyph);
    if (outGlyph != nullptr)
        *outGlyph = 0;
    return 0;
}

VELMORA_FREETYPE_HIDDEN FT_Error FT_Get_Kerning(FT_Face inFace, FT_UInt inLeft, FT_UInt inRight, FT_UInt inMode,
                                                FT_Vector* outKerning)
{
    if (const auto* functions = sFreeType.Get())
        return functions->FT_Get_Kerning(inFace, inLeft, inRight, inMode, outKerning);
    if (outKerning != nullptr)
        *outKerning = {};
    return FT_Err_Invalid_Face_Handle;
}

VELMORA_RUNTIME_FORWARD(sFreeType, FT_Error, FT_Done_FreeType, (FT_Library ioLibrary), (ioLibrary),
                        return FT_Err_Invalid_Library_Handle)
VELMORA_RUNTIME_FORWARD(sFreeType, FT_Error, FT_Done_Face, (FT_Face ioFace), (ioFace),
                        return FT_Err_Invalid_Face_Handle)
VELMORA_RUNTIME_FORWARD(sFreeType, FT_UInt, FT_Get_Char_Index, (FT_Face inFace, FT_ULong inCode), (inFace, inCode),
                        return 0)
VELMORA_RUNTIME_FORWARD(sFreeType, FT_Error, FT_Load_Glyph, (FT_Face ioFace, FT_UInt inGlyph, FT_Int32 inFlags),
                        (ioFace, inGlyph, inFlags), return FT_Err_Invalid_Face_Handle)
VELMORA_RUNTIME_FORWARD(sFreeType, FT_Error, FT_Select_Charmap, (FT_Face ioFace, FT_Encoding inEncoding),
                        (ioFace, inEncoding), return FT_Err_Invalid_Face_Handle)
VELMORA_RUNTIME_FORWARD(sFreeType, FT_Error, FT_Set_Charmap, (FT_Face ioFace, FT_CharMap inMap), (ioFace, inMap),
                        return FT_Err_Invalid_Face_Handle)
