#include "platform/db/workarea.h"
