#include "HexLayout.h"
