#include "DdeCommand.h"
