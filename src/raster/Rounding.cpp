#include "raster/Rounding.h"
