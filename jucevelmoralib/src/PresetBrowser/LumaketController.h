#pragma once

// The store's controller lives with the store.
#include "jucevelmoralib/src/Store/LumaketController.h"
