#include "Selection.h"
