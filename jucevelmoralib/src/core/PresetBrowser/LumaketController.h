#pragma once

// The store's controller lives with the store.
#include "jucevelmoralib/src/core/Store/LumaketController.h"
