/*
 * Keeps an initialisation count for each thread and one mutex-guarded list of class factories for
 * all threads; creation needs a non-zero count on the calling thread, then hands the request to
 * the factory registered for the class.
 */
#include "platform/com/Com.h"

#include <mutex>
#include <vector>

namespace plat {

namespace {

thread_local int tInitCount = 0;

struct BuiltinClass {
  Guid clsid;
  BuiltinClassFactory factory;
};
std::mutex gClassesMutex;
std::vector<BuiltinClass> gClasses;

}  // namespace

int32_t CoInitialize(void*) { return tInitCount++ == 0 ? kComOk : kComFalse; }

void CoUninitialize() {
  if (tInitCount > 0) --tInitCount;
}

void CoRegisterBuiltinClass(const Guid& clsid, BuiltinClassFactory factory) {
  std::lock_guard<std::mutex> lock(gClassesMutex);
  // Dropping an earlier entry first keeps one factory per class; a null factory then adds nothing
  // back.
  std::erase_if(gClasses, [&](const BuiltinClass& c) { return c.clsid == clsid; });
  if (factory) gClasses.push_back({clsid, factory});
}

int32_t CoCreateInstance(const Guid& clsid, void* outer, uint32_t context, const Guid& iid,
                         void** object) {
  if (!object) return kComInvalidArg;
  *object = nullptr;
  if (tInitCount == 0) return kComNotInitialized;
  if (outer) return kComNoAggregation;
  if (!(context & kClsctxInprocServer)) return kComClassNotRegistered;
  BuiltinClassFactory factory = nullptr;
  {
    // The lock covers only the lookup: a factory that itself creates or registers a class would
    // deadlock on this non-recursive mutex if it ran under it.
    std::lock_guard<std::mutex> lock(gClassesMutex);
    for (const BuiltinClass& c : gClasses)
      if (c.clsid == clsid) factory = c.factory;
  }
  return factory ? factory(iid, object) : kComClassNotRegistered;
}

}  // namespace plat
