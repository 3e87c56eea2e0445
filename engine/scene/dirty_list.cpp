#include "engine/scene/dirty_list.h"
