#include "kvlogger.h"
