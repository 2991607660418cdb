// The resource-loading calls over the language resource stores. A store file stands in for
// the resource library of its name: LoadResourceLibrary("gResources.dll") finds the store
// "gResources" as the system finds a library (beside the program first, then in the
// current directory) and hands back a module handle of the kernel's module table; a store
// that is not there fails exactly as a missing library does (kErrorModNotFound), a damaged
// one as a library that is not a valid image. The calls below then take that handle.
//
// Names are passed the system's way: a small integer in the pointer is a number, "#123"
// the number 123, anything else a name compared without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/System.h"
#include "platform/resources/ResourceStore.h"

namespace plat {

constexpr uint32_t kErrorBadExeFormat = 193;

// The stores live until the process ends; FreeLibrary only drops the load count.
ModuleHandle LoadResourceLibrary(const char* name);
// The pack loaded last, whose words the window system speaks too (its window menu); null
// before any.
ModuleHandle GetCurrentResourceLibrary();
// The store behind a module handle, or null (the program's own module holds none).
const ResourceStore* GetResourceStore(ModuleHandle module);
// The first store loaded that is still attached (null when none): the language store the
// system's own dialogs read when the program names none.
ModuleHandle FirstResourceLibrary();
// Forgets every attached store, so that the next load reads its file again. For tests.
void ForgetResourceLibraries();

// Raw access to a resource of any type, as the system's FindResource, LoadResource,
// LockResource and SizeofResource give it. type is a number (kRtBitmap ...) in the pointer
// or a type name ("Palette"). The data stays valid while the process runs.
using Hrsrc = const ResourceStore::Resource*;
Hrsrc FindResource(ModuleHandle module, const char* name, const char* type);
const void* LoadResource(ModuleHandle module, Hrsrc resource);
const void* LockResource(const void* loaded);
uint32_t SizeofResource(ModuleHandle module, Hrsrc resource);

// The string's text cut to bufferSize - 1 characters and terminated; the count copied.
// A missing string gives an empty text and 0.
int LoadString(ModuleHandle module, uint32_t id, char* buffer, int bufferSize);
// The whole text; empty when missing.
std::string LoadStringText(ModuleHandle module, uint32_t id);

// Typed loads; false when the module holds no such resource or it is damaged.
bool LoadDialogTemplate(ModuleHandle module, const char* name, DialogTemplate* out);
bool LoadMenuResource(ModuleHandle module, const char* name, std::vector<StoreMenuItem>* out);
bool LoadAcceleratorResource(ModuleHandle module, const char* name, std::vector<StoreAccel>* out);
bool LoadCursorResource(ModuleHandle module, const char* name, StoreImage* out);
bool LoadIconResource(ModuleHandle module, const char* name, StoreImage* out);
// A packed device-independent bitmap whose headers and sizes have been checked.
bool LoadBitmapResource(ModuleHandle module, const char* name, std::vector<uint8_t>* packedDib);
// The RIFF "PAL " image of a "Palette" resource, checked.
bool LoadPaletteResource(ModuleHandle module, const char* name, std::vector<uint8_t>* riff);

}  // namespace plat
