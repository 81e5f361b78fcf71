#include "kvexception.h"
