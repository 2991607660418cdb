/*
 * Holds the current provider pointer; setting it replaces the last without deleting it.
 */
#include "platform/window/Resources.h"

namespace plat {

namespace {
ResourceProvider* gProvider = nullptr;
}

void SetResourceProvider(ResourceProvider* provider) { gProvider = provider; }
ResourceProvider* GetResourceProvider() { return gProvider; }

}  // namespace plat
