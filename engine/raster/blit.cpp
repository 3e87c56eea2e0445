#include "engine/raster/blit.h"
