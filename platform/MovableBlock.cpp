#include "platform/MovableBlock.h"
