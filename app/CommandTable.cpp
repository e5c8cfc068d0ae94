#include "app/CommandTable.h"
