/*
 * Keeps one provider pointer for later lookups, null until set and never deleted here.
 */
#include "platform/window/ResourceProvider.h"

namespace plat {

namespace {
ResourceProvider* gProvider = nullptr;
}

void SetResourceProvider(ResourceProvider* provider) { gProvider = provider; }
ResourceProvider* GetResourceProvider() { return gProvider; }

}  // namespace plat
