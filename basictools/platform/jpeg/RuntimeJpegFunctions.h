#pragma once

// The libjpeg functions that basictools/platform/RuntimeJpeg.cpp loads and forwards.
#define VELMORA_JPEG_FUNCTIONS(X)                                                                                      \
    X(jpeg_std_error)                                                                                                  \
    X(jpeg_CreateCompress)                                                                                             \
    X(jpeg_CreateDecompress)                                                                                           \
    X(jpeg_destroy_compress)                                                                                           \
    X(jpeg_destroy_decompress)                                                                                         \
    X(jpeg_set_defaults)                                                                                               \
    X(jpeg_set_quality)                                                                                                \
    X(jpeg_start_compress)                                                                                             \
    X(jpeg_write_scanlines)                                                                                            \
    X(jpeg_finish_compress)                                                                                            \
    X(jpeg_read_header)                                                                                                \
    X(jpeg_calc_output_dimensions)                                                                                     \
    X(jpeg_start_decompress)                                                                                           \
    X(jpeg_read_scanlines)                                                                                             \
    X(jpeg_finish_decompress)                                                                                          \
    X(jpeg_resync_to_restart)
