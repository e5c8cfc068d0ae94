#include "HexDigitValue.h"
