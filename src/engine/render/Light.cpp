#include "engine/render/Light.h"

// Plain data; the frontend reads it every frame and the registry sets it from scene files.
