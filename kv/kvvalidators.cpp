#include "kvvalidators.h"
