#include "engine/render/Camera.h"

// Plain data; the frontend reads it every frame and the registry sets it from scene files.
