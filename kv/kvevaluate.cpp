#include "kvevaluate_p.h"
