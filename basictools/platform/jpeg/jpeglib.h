// The system's libjpeg header, its functions renamed to the forwarders of
// basictools/platform/RuntimeJpeg.cpp, which load the library at run time. Found first by the code
// that must not link libjpeg (the plug-in's toolkit build, the picture reader).
#include_next <jpeglib.h>

#ifndef VELMORA_RUNTIME_JPEGLIB_H
#define VELMORA_RUNTIME_JPEGLIB_H

#include "RuntimeJpegFunctions.h"

#ifdef __cplusplus
#define VELMORA_JPEG_DECLARE(name) extern "C" decltype(name) velmora_##name;
#else
#define VELMORA_JPEG_DECLARE(name) extern __typeof__(name) velmora_##name;
#endif
VELMORA_JPEG_FUNCTIONS(VELMORA_JPEG_DECLARE)
#undef VELMORA_JPEG_DECLARE

#define jpeg_std_error velmora_jpeg_std_error
#define jpeg_CreateCompress velmora_jpeg_CreateCompress
#define jpeg_CreateDecompress velmora_jpeg_CreateDecompress
#define jpeg_destroy_compress velmora_jpeg_destroy_compress
#define jpeg_destroy_decompress velmora_jpeg_destroy_decompress
#define jpeg_set_defaults velmora_jpeg_set_defaults
#define jpeg_set_quality velmora_jpeg_set_quality
#define jpeg_start_compress velmora_jpeg_start_compress
#define jpeg_write_scanlines velmora_jpeg_write_scanlines
#define jpeg_finish_compress velmora_jpeg_finish_compress
#define jpeg_read_header velmora_jpeg_read_header
#define jpeg_calc_output_dimensions velmora_jpeg_calc_output_dimensions
#define jpeg_start_decompress velmora_jpeg_start_decompress
#define jpeg_read_scanlines velmora_jpeg_read_scanlines
#define jpeg_finish_decompress velmora_jpeg_finish_decompress
#define jpeg_resync_to_restart velmora_jpeg_resync_to_restart

#endif
