#include "brelvosplash.h"
