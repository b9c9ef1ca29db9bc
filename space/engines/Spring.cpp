#include "space/engines/Spring.h"
