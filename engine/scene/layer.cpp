#include "engine/scene/layer.h"
