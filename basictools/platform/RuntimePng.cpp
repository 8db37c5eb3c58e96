#include "basictools/platform/RuntimePng.h"

#include "basictools/platform/RuntimeLibrary.h"

#include <png.h>

#include <cstdlib>

namespace {

// Every libpng function the plug-in calls.
#define VELMORA_PNG_FUNCTIONS(X)                                                                                       \
    X(png_create_info_struct)                                                                                          \
    X(png_create_read_struct)                                                                                          \
    X(png_create_write_struct)                                                                                         \
    X(png_destroy_read_struct)                                                                                         \
    X(png_destroy_write_struct)                                                                                        \
    X(png_error)                                                                                                       \
    X(png_get_IHDR)                                                                                                    \
    X(png_get_image_height)                                                                                            \
    X(png_get_image_width)                                                                                             \
    X(png_get_io_ptr)                                                                                                  \
    X(png_get_rowbytes)                                                                                                \
    X(png_get_tRNS)                                                                                                    \
    X(png_get_valid)                                                                                                   \
    X(png_longjmp)                                                                                                     \
    X(png_read_end)                                                                                                    \
    X(png_read_image)                                                                                                  \
    X(png_read_info)                                                                                                   \
    X(png_read_update_info)                                                                                            \
    X(png_set_IHDR)                                                                                                    \
    X(png_set_add_alpha)                                                                                               \
    X(png_set_bgr)                                                                                                     \
    X(png_set_error_fn)                                                                                                \
    X(png_set_expand)                                                                                                  \
    X(png_set_gray_to_rgb)                                                                                             \
    X(png_set_interlace_handling)                                                                                      \
    X(png_set_longjmp_fn)                                                                                              \
    X(png_set_packing)                                                                                                 \
    X(png_set_read_fn)                                                                                                 \
    X(png_set_sBIT)                                                                                                    \
    X(png_set_shift)                                                                                                   \
    X(png_set_strip_16)                                                                                                \
    X(png_set_write_fn)                                                                                                \
    X(png_write_end)                                                                                                   \
    X(png_write_info)                                                                                                  \
    X(png_write_rows)

struct Functions
{
    VELMORA_RUNTIME_FUNCTIONS(VELMORA_PNG_FUNCTIONS)
};

constinit Velmora::RuntimeLibrary<Functions> sPng(Velmora::RuntimePng::kLibraryName, "gui",
                                                  "PNG pictures are not decoded or written");
static_assert(std::is_trivially_destructible_v<decltype(sPng)>);

} // namespace

namespace Velmora::RuntimePng {

bool IsAvailable()
{
    return sPng.Get() != nullptr;
}

void UseLibrary(const char* inName)
{
    static_cast<void>(sPng.Use(inName));
}

} // namespace Velmora::RuntimePng

// Without the library no structure is made, which callers check first; the rest answer as libpng
// does for a structure it does not have: nothing done, 0 found.
VELMORA_RUNTIME_FORWARD(sPng, png_structp, png_create_read_struct,
                        (png_const_charp inVersion, png_voidp inErrorData, png_error_ptr inError,
                         png_error_ptr inWarning),
                        (inVersion, inErrorData, inError, inWarning), return nullptr)
VELMORA_RUNTIME_FORWARD(sPng, png_structp, png_create_write_struct,
                        (png_const_charp inVersion, png_voidp inErrorData, png_error_ptr inError,
                         png_error_ptr inWarning),
                        (inVersion, inErrorData, inError, inWarning), return nullptr)
VELMORA_RUNTIME_FORWARD(sPng, png_infop, png_create_info_struct, (png_const_structrp inPng), (inPng), return nullptr)
VELMORA_RUNTIME_FORWARD(sPng, void, png_destroy_read_struct,
                        (png_structpp ioPng, png_infopp ioInfo, png_infopp ioEndInfo), (ioPng, ioInfo, ioEndInfo), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_destroy_write_struct, (png_structpp ioPng, png_infopp ioInfo),
                        (ioPng, ioInfo), )
VELMORA_RUNTIME_FORWARD(
    sPng, png_uint_32, png_get_IHDR,
    (png_const_structrp inPng, png_const_inforp inInfo, png_uint_32* outWidth, png_uint_32* outHeight, int* outBitDepth,
     int* outColourType, int* outInterlace, int* outCompression, int* outFilter),
    (inPng, inInfo, outWidth, outHeight, outBitDepth, outColourType, outInterlace, outCompression, outFilter), return 0)
VELMORA_RUNTIME_FORWARD(sPng, png_uint_32, png_get_image_height, (png_const_structrp inPng, png_const_inforp inInfo),
                        (inPng, inInfo), return 0)
VELMORA_RUNTIME_FORWARD(sPng, png_uint_32, png_get_image_width, (png_const_structrp inPng, png_const_inforp inInfo),
                        (inPng, inInfo), return 0)
VELMORA_RUNTIME_FORWARD(sPng, png_voidp, png_get_io_ptr, (png_const_structrp inPng), (inPng), return nullptr)
VELMORA_RUNTIME_FORWARD(sPng, size_t, png_get_rowbytes, (png_const_structrp inPng, png_const_inforp inInfo),
                        (inPng, inInfo), return 0)
VELMORA_RUNTIME_FORWARD(sPng, png_uint_32, png_get_tRNS,
                        (png_const_structrp inPng, png_inforp inInfo, png_bytep* outAlpha, int* outCount,
                         png_color_16p* outColour),
                        (inPng, inInfo, outAlpha, outCount, outColour), return 0)
VELMORA_RUNTIME_FORWARD(sPng, png_uint_32, png_get_valid,
                        (png_const_structrp inPng, png_const_inforp inInfo, png_uint_32 inFlag),
                        (inPng, inInfo, inFlag), return 0)
VELMORA_RUNTIME_FORWARD(sPng, void, png_read_end, (png_structrp ioPng, png_inforp ioInfo), (ioPng, ioInfo), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_read_image, (png_structrp ioPng, png_bytepp outRows), (ioPng, outRows), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_read_info, (png_structrp ioPng, png_inforp ioInfo), (ioPng, ioInfo), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_read_update_info, (png_structrp ioPng, png_inforp ioInfo), (ioPng, ioInfo), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_IHDR,
                        (png_const_structrp inPng, png_inforp ioInfo, png_uint_32 inWidth, png_uint_32 inHeight,
                         int inBitDepth, int inColourType, int inInterlace, int inCompression, int inFilter),
                        (inPng, ioInfo, inWidth, inHeight, inBitDepth, inColourType, inInterlace, inCompression,
                         inFilter), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_add_alpha, (png_structrp ioPng, png_uint_32 inFiller, int inFlags),
                        (ioPng, inFiller, inFlags), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_bgr, (png_structrp ioPng), (ioPng), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_error_fn,
                        (png_structrp ioPng, png_voidp inErrorData, png_error_ptr inError, png_error_ptr inWarning),
                        (ioPng, inErrorData, inError, inWarning), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_expand, (png_structrp ioPng), (ioPng), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_gray_to_rgb, (png_structrp ioPng), (ioPng), )
VELMORA_RUNTIME_FORWARD(sPng, int, png_set_interlace_handling, (png_structrp ioPng), (ioPng), return 0)
VELMORA_RUNTIME_FORWARD(sPng, jmp_buf*, png_set_longjmp_fn,
                        (png_structrp ioPng, png_longjmp_ptr inLongjmp, size_t inSize), (ioPng, inLongjmp, inSize),
                        return nullptr)
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_packing, (png_structrp ioPng), (ioPng), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_read_fn, (png_structrp ioPng, png_voidp inData, png_rw_ptr inRead),
                        (ioPng, inData, inRead), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_sBIT,
                        (png_const_structrp inPng, png_inforp ioInfo, png_const_color_8p inBits),
                        (inPng, ioInfo, inBits), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_shift, (png_structrp ioPng, png_const_color_8p inBits), (ioPng, inBits), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_strip_16, (png_structrp ioPng), (ioPng), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_set_write_fn,
                        (png_structrp ioPng, png_voidp inData, png_rw_ptr inWrite, png_flush_ptr inFlush),
                        (ioPng, inData, inWrite, inFlush), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_write_end, (png_structrp ioPng, png_inforp ioInfo), (ioPng, ioInfo), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_write_info, (png_structrp ioPng, png_const_inforp inInfo), (ioPng, inInfo), )
VELMORA_RUNTIME_FORWARD(sPng, void, png_write_rows, (png_structrp ioPng, png_bytepp inRows, png_uint_32 inCount),
                        (ioPng, inRows, inCount), )

// These two never return. Only a structure of libpng's own reaches them, which cannot exist without
// the library; libpng itself aborts on a structure it does not have.
extern "C" __attribute__((visibility("hidden"))) void png_error(png_const_structrp inPng, png_const_charp inMessage)
{
    if (const auto* functions = sPng.Get())
        functions->png_error(inPng, inMessage);
    std::abort();
}

extern "C" __attribute__((visibility("hidden"))) void png_longjmp(png_const_structrp inPng, int inValue)
{
    if (const auto* functions = sPng.Get())
        functions->png_longjmp(inPng, inValue);
    std::abort();
}
