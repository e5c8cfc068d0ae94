#include "DesktopEntry.h"
