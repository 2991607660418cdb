/*
 * Builds a placement's matrix from its angles and position and clears the stale mark.
 */
#include "engine3d/RKContext.h"

RKContext::RKContext() {
  transform.Identity();
  transform.kind = kRotationIdentity;
}

void RKContext::UpdateTransform() {
  transform.Set(rotation, position);
  dirty = 0;
}
