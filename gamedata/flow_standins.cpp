// STAND-IN definitions of flow_standins.h.
#include "gamedata/flow_standins.h"

AiTypeWeight ai_type_weights[90];
