#include "engine/raster/surface.h"
