#include "brelvoapplication.h"
