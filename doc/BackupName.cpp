#include "BackupName.h"
