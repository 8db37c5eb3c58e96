#include "basictools/platform/RuntimeJpeg.h"

#include "basictools/CLog.h"
#include "basictools/platform/RuntimeLibrary.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The real header: this file defines the forwarders the renamed one declares.
#include <jpeglib.h>

#include "basictools/platform/jpeg/RuntimeJpegFunctions.h"

namespace Velmora::RuntimeJpeg {

namespace {

struct Functions
{
    VELMORA_RUNTIME_FUNCTIONS(VELMORA_JPEG_FUNCTIONS)
};

constinit RuntimeLibrary<Functions> sJpeg(kLibraryName, "gui", "JPEG pictures are not decoded");
static_assert(std::is_trivially_destructible_v<decltype(sJpeg)>);

// The library's functions, or null when it cannot be loaded.
const Functions* Current()
{
    return sJpeg.Get();
}

// Without the library, the memory a caller asks of an object's memory manager: blocks chained from
// the manager and freed with the object.
struct FallbackMemory
{
    jpeg_memory_mgr mManager; // first: the object's mem points here
    struct Block
    {
        Block* mPrevious;
        alignas(std::max_align_t) unsigned char mBytes[1];
    };
    Block* mLast = nullptr;

    static FallbackMemory& Of(j_common_ptr inInfo) { return *reinterpret_cast<FallbackMemory*>(inInfo->mem); }

    void* Allocate(size_t inBytes)
    {
        auto* block = static_cast<Block*>(std::calloc(1, offsetof(Block, mBytes) + inBytes));
        if (block == nullptr)
            return nullptr;
        block->mPrevious = mLast;
        mLast = block;
        return block->mBytes;
    }

    static void* AllocSmall(j_common_ptr inInfo, int, size_t inBytes) { return Of(inInfo).Allocate(inBytes); }

    static JSAMPARRAY AllocRows(j_common_ptr inInfo, int, JDIMENSION inSamplesPerRow, JDIMENSION inRows)
    {
        FallbackMemory& memory = Of(inInfo);
        auto* rows = static_cast<JSAMPARRAY>(memory.Allocate(sizeof(JSAMPROW) * inRows));
        if (rows == nullptr)
            return nullptr;
        for (JDIMENSION row = 0; row < inRows; ++row)
            if ((rows[row] = static_cast<JSAMPROW>(memory.Allocate(inSamplesPerRow))) == nullptr)
                return nullptr;
        return rows;
    }

    static void Attach(j_common_ptr ioInfo, size_t inStructSize)
    {
        // As the library does: everything cleared but the caller's error manager and data.
        jpeg_error_mgr* const error = ioInfo->err;
        void* const clientData = ioInfo->client_data;
        std::memset(static_cast<void*>(ioInfo), 0, inStructSize);
        ioInfo->err = error;
        ioInfo->client_data = clientData;
        auto* memory = static_cast<FallbackMemory*>(std::calloc(1, sizeof(FallbackMemory)));
        if (memory == nullptr)
            return;
        memory->mManager.alloc_small = AllocSmall;
        memory->mManager.alloc_large = reinterpret_cast<decltype(memory->mManager.alloc_large)>(AllocSmall);
        memory->mManager.alloc_sarray = AllocRows;
        ioInfo->mem = &memory->mManager;
    }

    static void Detach(j_common_ptr ioInfo)
    {
        if (ioInfo->mem == nullptr)
            return;
        FallbackMemory& memory = Of(ioInfo);
        for (Block* block = memory.mLast; block != nullptr;)
        {
            Block* const previous = block->mPrevious;
            std::free(block);
            block = previous;
        }
        std::free(&memory);
        ioInfo->mem = nullptr;
    }
};

// A decode without the library fails through the caller's error manager.
void Fail(j_common_ptr ioInfo)
{
    if (ioInfo->err != nullptr && ioInfo->err->error_exit != nullptr)
        ioInfo->err->error_exit(ioInfo);
}

} // namespace

bool IsAvailable()
{
    return Current() != nullptr;
}

void UseLibrary(const char* inName)
{
    static_cast<void>(sJpeg.Use(inName));
}

} // namespace Velmora::RuntimeJpeg

using Velmora::RuntimeJpeg::FallbackMemory;

namespace {

const auto* Library()
{
    return Velmora::RuntimeJpeg::Current();
}

} // namespace

extern "C"
{

    jpeg_error_mgr* velmora_jpeg_std_error(jpeg_error_mgr* ioError)
    {
        if (const auto* library = Library())
            return library->jpeg_std_error(ioError);
        std::memset(static_cast<void*>(ioError), 0, sizeof(*ioError));
        return ioError;
    }

    void velmora_jpeg_CreateCompress(j_compress_ptr ioInfo, int inVersion, size_t inStructSize)
    {
        if (const auto* library = Library())
            return library->jpeg_CreateCompress(ioInfo, inVersion, inStructSize);
        FallbackMemory::Attach(reinterpret_cast<j_common_ptr>(ioInfo), inStructSize);
    }

    void velmora_jpeg_CreateDecompress(j_decompress_ptr ioInfo, int inVersion, size_t inStructSize)
    {
        if (const auto* library = Library())
            return library->jpeg_CreateDecompress(ioInfo, inVersion, inStructSize);
        FallbackMemory::Attach(reinterpret_cast<j_common_ptr>(ioInfo), inStructSize);
    }

    void velmora_jpeg_destroy_compress(j_compress_ptr ioInfo)
    {
        if (const auto* library = Library())
            return library->jpeg_destroy_compress(ioInfo);
        FallbackMemory::Detach(reinterpret_cast<j_common_ptr>(ioInfo));
    }

    void velmora_jpeg_destroy_decompress(j_decompress_ptr ioInfo)
    {
        if (const auto* library = Library())
            return library->jpeg_destroy_decompress(ioInfo);
        FallbackMemory::Detach(reinterpret_cast<j_common_ptr>(ioInfo));
    }

    // An encode without the library writes nothing: the compressor's steps do nothing and the first
    // block of rows ends the image.
    void velmora_jpeg_set_defaults(j_compress_ptr ioInfo)
    {
        if (const auto* library = Library())
            library->jpeg_set_defaults(ioInfo);
    }

    void velmora_jpeg_set_quality(j_compress_ptr ioInfo, int inQuality, boolean inForceBaseline)
    {
        if (const auto* library = Library())
            library->jpeg_set_quality(ioInfo, inQuality, inForceBaseline);
    }

    void velmora_jpeg_start_compress(j_compress_ptr ioInfo, boolean inWriteAllTables)
    {
        if (const auto* library = Library())
            library->jpeg_start_compress(ioInfo, inWriteAllTables);
    }

    JDIMENSION velmora_jpeg_write_scanlines(j_compress_ptr ioInfo, JSAMPARRAY inRows, JDIMENSION inCount)
    {
        if (const auto* library = Library())
            return library->jpeg_write_scanlines(ioInfo, inRows, inCount);
        ioInfo->next_scanline = ioInfo->image_height;
        return 0;
    }

    void velmora_jpeg_finish_compress(j_compress_ptr ioInfo)
    {
        if (const auto* library = Library())
            library->jpeg_finish_compress(ioInfo);
    }

    int velmora_jpeg_read_header(j_decompress_ptr ioInfo, boolean inRequireImage)
    {
        if (const auto* library = Library())
            return library->jpeg_read_header(ioInfo, inRequireImage);
        Velmora::RuntimeJpeg::Fail(reinterpret_cast<j_common_ptr>(ioInfo));
        return JPEG_SUSPENDED;
    }

    void velmora_jpeg_calc_output_dimensions(j_decompress_ptr ioInfo)
    {
        if (const auto* library = Library())
            return library->jpeg_calc_output_dimensions(ioInfo);
        Velmora::RuntimeJpeg::Fail(reinterpret_cast<j_common_ptr>(ioInfo));
    }

    boolean velmora_jpeg_start_decompress(j_decompress_ptr ioInfo)
    {
        if (const auto* library = Library())
            return library->jpeg_start_decompress(ioInfo);
        Velmora::RuntimeJpeg::Fail(reinterpret_cast<j_common_ptr>(ioInfo));
        return FALSE;
    }

    JDIMENSION velmora_jpeg_read_scanlines(j_decompress_ptr ioInfo, JSAMPARRAY outRows, JDIMENSION inCount)
    {
        if (const auto* library = Library())
            return library->jpeg_read_scanlines(ioInfo, outRows, inCount);
        Velmora::RuntimeJpeg::Fail(reinterpret_cast<j_common_ptr>(ioInfo));
        ioInfo->output_scanline = ioInfo->output_height;
        return 0;
    }

    boolean velmora_jpeg_finish_decompress(j_decompress_ptr ioInfo)
    {
        if (const auto* library = Library())
            return library->jpeg_finish_decompress(ioInfo);
        Velmora::RuntimeJpeg::Fail(reinterpret_cast<j_common_ptr>(ioInfo));
        return FALSE;
    }

    boolean velmora_jpeg_resync_to_restart(j_decompress_ptr ioInfo, int inDesired)
    {
        if (const auto* library = Library())
            return library->jpeg_resync_to_restart(ioInfo, inDesired);
        Velmora::RuntimeJpeg::Fail(reinterpret_cast<j_common_ptr>(ioInfo));
        return FALSE;
    }

} // extern "C"
