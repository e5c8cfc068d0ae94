#include "HexLine.h"
