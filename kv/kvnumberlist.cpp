#include "kvnumberlist.h"
