// The Glide library as the back-end reaches it: "glide2x.dll" loaded by name and the
// functions the system calls resolved by their decorated names into one process-wide table.
// Nothing else of the library is reached, so this table is the only seam between the
// back-end and whatever stands behind the names.
#pragma once

#include "platform/display/GlideFunctions.h"
#include "platform/kernel/System.h"

using plat::glide::GlideHwConfig;
using plat::glide::GlideLfbInfo;
using plat::glide::GlideTexInfo;
using plat::glide::GlideVertex;

struct GlideApi {
  plat::ModuleHandle module = nullptr;
#define KESTRO_GLIDE_POINTER(name, exported, result, parameters) result(*name) parameters = nullptr;
  KESTRO_GLIDE_FUNCTIONS(KESTRO_GLIDE_POINTER)
#undef KESTRO_GLIDE_POINTER
};

extern GlideApi gGlideApi;

// Loads the library once and resolves every function; true when all are there. A library
// without one of them counts as no library (the pointers stay null).
bool LoadGlideApi();
