#pragma once

// The performance manager's face lives with the basic tools: the UI library implements it.
#include "basictools/IPerformanceManager.h"
