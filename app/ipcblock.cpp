#include "ipcblock.h"
