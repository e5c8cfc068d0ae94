#include "ScrollMath.h"
