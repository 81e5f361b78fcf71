#include "kvdatetools.h"
