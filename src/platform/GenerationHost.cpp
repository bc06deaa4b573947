#include "platform/GenerationHost.h"
