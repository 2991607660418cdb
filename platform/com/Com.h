// The component object model as far as the system uses it: a per-thread initialisation
// count and the creation of an object by its class identifier. No component of another
// program exists here; classes are those built into this program (none by default), so
// creating any other class fails as an unregistered class does.
#pragma once

#include <cstdint>

#include "platform/base/Guid.h"

namespace plat {

constexpr int32_t kComOk = 0;
constexpr int32_t kComFalse = 1;
constexpr int32_t kComClassNotRegistered = static_cast<int32_t>(0x80040154u);
constexpr int32_t kComNoAggregation = static_cast<int32_t>(0x80040110u);
constexpr int32_t kComNotInitialized = static_cast<int32_t>(0x800401F0u);
constexpr int32_t kComInvalidArg = static_cast<int32_t>(0x80070057u);
constexpr uint32_t kClsctxInprocServer = 0x1;

// Ok on the thread's first call, false on later ones; each wants its CoUninitialize.
int32_t CoInitialize(void* reserved);
void CoUninitialize();
// A class built into the program: makes an object for an interface identifier.
using BuiltinClassFactory = int32_t (*)(const Guid& iid, void** object);
// Registers (or with null removes) a built-in class.
void CoRegisterBuiltinClass(const Guid& clsid, BuiltinClassFactory factory);
int32_t CoCreateInstance(const Guid& clsid, void* outer, uint32_t context, const Guid& iid,
                         void** object);

}  // namespace plat
