#include "engine3d/RKCamera.h"

RKCamera* gCurrentCamera = nullptr;
