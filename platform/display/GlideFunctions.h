// The functions of the Glide-shaped board that the system calls, with the decorated export
// names it resolves them by. One list for both sides: the board defines them, the system's
// table declares a pointer for each.
//   X(name, export name, result, (parameters))
#pragma once

#include <cstdint>

#include "platform/display/GlideDevice.h"

// Lists the board's functions once as an X-macro, so a user defines X, expands the list and gets
// the same names, export strings and signatures in the same order wherever it is used. The
// parameter list stays in its own parentheses, which keeps its commas from splitting it into
// further macro arguments. The number after @ is the argument size in bytes, four for each
// parameter whatever its type: grLfbLock has six, hence @24, and grBufferClear has three, hence
// @12, although two of them are narrower than four bytes. Adding or removing a parameter therefore
// means changing the export string with it.
#define KESTRO_GLIDE_FUNCTIONS(X)                                                                 \
  X(grAADrawLine, "_grAADrawLine@8", void, (const GlideVertex* a, const GlideVertex* b))          \
  X(grAADrawPoint, "_grAADrawPoint@4", void, (const GlideVertex* p))                              \
  X(grAADrawPolygonVertexList, "_grAADrawPolygonVertexList@8", void,                              \
    (int count, const GlideVertex* list))                                                         \
  X(grAADrawTriangle, "_grAADrawTriangle@24", void,                                               \
    (const GlideVertex* a, const GlideVertex* b, const GlideVertex* c, int aaAB, int aaBC,        \
     int aaCA))                                                                                   \
  X(grAlphaBlendFunction, "_grAlphaBlendFunction@16", void,                                       \
    (int rgbSource, int rgbDestination, int alphaSource, int alphaDestination))                   \
  X(grAlphaCombine, "_grAlphaCombine@20", void,                                                   \
    (int function, int factor, int local, int other, int invert))                                 \
  X(grBufferClear, "_grBufferClear@12", void, (uint32_t colour, uint8_t alpha, uint16_t depth))   \
  X(grBufferNumPending, "_grBufferNumPending@0", int, ())                                         \
  X(grBufferSwap, "_grBufferSwap@4", void, (int interval))                                        \
  X(grChromakeyMode, "_grChromakeyMode@4", void, (int mode))                                      \
  X(grChromakeyValue, "_grChromakeyValue@4", void, (uint32_t colour))                             \
  X(grClipWindow, "_grClipWindow@16", void,                                                       \
    (uint32_t minX, uint32_t minY, uint32_t maxX, uint32_t maxY))                                 \
  X(grColorCombine, "_grColorCombine@20", void,                                                   \
    (int function, int factor, int local, int other, int invert))                                 \
  X(grConstantColorValue, "_grConstantColorValue@4", void, (uint32_t colour))                     \
  X(grCullMode, "_grCullMode@4", void, (int mode))                                                \
  X(grDepthBiasLevel, "_grDepthBiasLevel@4", void, (int32_t level))                               \
  X(grDepthBufferFunction, "_grDepthBufferFunction@4", void, (int function))                      \
  X(grDepthBufferMode, "_grDepthBufferMode@4", void, (int mode))                                  \
  X(grDepthMask, "_grDepthMask@4", void, (bool enable))                                           \
  X(grDitherMode, "_grDitherMode@4", void, (int mode))                                            \
  X(grDrawLine, "_grDrawLine@8", void, (const GlideVertex* a, const GlideVertex* b))              \
  X(grDrawPoint, "_grDrawPoint@4", void, (const GlideVertex* p))                                  \
  X(grDrawPolygonVertexList, "_grDrawPolygonVertexList@8", void,                                  \
    (int count, const GlideVertex* list))                                                         \
  X(grDrawTriangle, "_grDrawTriangle@12", void,                                                   \
    (const GlideVertex* a, const GlideVertex* b, const GlideVertex* c))                           \
  X(grFogColorValue, "_grFogColorValue@4", void, (uint32_t colour))                               \
  X(grFogMode, "_grFogMode@4", void, (int mode))                                                  \
  X(grFogTable, "_grFogTable@4", void, (const uint8_t* table))                                    \
  X(grGammaCorrectionValue, "_grGammaCorrectionValue@4", void, (float value))                     \
  X(grGlideInit, "_grGlideInit@0", void, ())                                                      \
  X(grGlideShutdown, "_grGlideShutdown@0", void, ())                                              \
  X(grHints, "_grHints@8", void, (int type, uint32_t mask))                                       \
  X(grLfbLock, "_grLfbLock@24", bool,                                                             \
    (int type, int buffer, int writeMode, int origin, bool pixelPipeline, GlideLfbInfo* info))    \
  X(grLfbReadRegion, "_grLfbReadRegion@28", bool,                                                 \
    (int buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t stride,        \
     void* destination))                                                                          \
  X(grLfbUnlock, "_grLfbUnlock@8", bool, (int type, int buffer))                                  \
  X(grLfbWriteRegion, "_grLfbWriteRegion@32", bool,                                               \
    (int buffer, uint32_t x, uint32_t y, int sourceFormat, uint32_t width, uint32_t height,       \
     int32_t stride, const void* source))                                                         \
  X(grSstControl, "_grSstControl@4", bool, (uint32_t code))                                       \
  X(grSstQueryBoards, "_grSstQueryBoards@4", bool, (GlideHwConfig * config))                      \
  X(grSstQueryHardware, "_grSstQueryHardware@4", bool, (GlideHwConfig * config))                  \
  X(grSstSelect, "_grSstSelect@4", void, (int board))                                             \
  X(grSstWinClose, "_grSstWinClose@0", void, ())                                                  \
  X(grSstWinOpen, "_grSstWinOpen@28", bool,                                                       \
    (void* window, int resolution, int refresh, int colourFormat, int origin, int colourBuffers,  \
     int auxBuffers))                                                                             \
  X(grTexClampMode, "_grTexClampMode@12", void, (int tmu, int s, int t))                          \
  X(grTexCombine, "_grTexCombine@28", void,                                                       \
    (int tmu, int rgbFunction, int rgbFactor, int alphaFunction, int alphaFactor, bool rgbInvert, \
     bool alphaInvert))                                                                           \
  X(grTexCombineFunction, "_grTexCombineFunction@8", void, (int tmu, int function))               \
  X(grTexDownloadMipMap, "_grTexDownloadMipMap@16", void,                                         \
    (int tmu, uint32_t start, int evenOdd, const GlideTexInfo* info))                             \
  X(grTexDownloadMipMapLevel, "_grTexDownloadMipMapLevel@32", void,                               \
    (int tmu, uint32_t start, int thisLod, int largeLod, int aspect, int format, int evenOdd,     \
     const void* data))                                                                           \
  X(grTexDownloadTable, "_grTexDownloadTable@12", void, (int tmu, int type, const void* data))    \
  X(grTexDownloadTablePartial, "_grTexDownloadTablePartial@20", void,                             \
    (int tmu, int type, const void* data, int first, int last))                                   \
  X(grTexFilterMode, "_grTexFilterMode@12", void, (int tmu, int minify, int magnify))             \
  X(grTexMaxAddress, "_grTexMaxAddress@4", uint32_t, (int tmu))                                   \
  X(grTexMinAddress, "_grTexMinAddress@4", uint32_t, (int tmu))                                   \
  X(grTexMipMapMode, "_grTexMipMapMode@12", void, (int tmu, int mode, bool lodBlend))             \
  X(grTexSource, "_grTexSource@16", void,                                                         \
    (int tmu, uint32_t start, int evenOdd, const GlideTexInfo* info))                             \
  X(grTexTextureMemRequired, "_grTexTextureMemRequired@8", uint32_t,                              \
    (int evenOdd, const GlideTexInfo* info))                                                      \
  X(guAADrawTriangleWithClip, "_guAADrawTriangleWithClip@12", void,                               \
    (const GlideVertex* a, const GlideVertex* b, const GlideVertex* c))                           \
  X(guDrawTriangleWithClip, "_guDrawTriangleWithClip@12", void,                                   \
    (const GlideVertex* a, const GlideVertex* b, const GlideVertex* c))                           \
  X(guFogTableIndexToW, "_guFogTableIndexToW@4", float, (int index))
