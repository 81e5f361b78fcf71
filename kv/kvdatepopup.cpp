#include "kvdatepopup.h"
