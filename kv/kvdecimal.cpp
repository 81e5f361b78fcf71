#include "kvdecimal.h"
