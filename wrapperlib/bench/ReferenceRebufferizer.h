#pragma once

// Another version of the rebufferizer (the one at VELMORA_REFERENCE_REBUFFERIZER), as class
// ReferenceRebufferizer beside the current one.
#define Rebufferizer ReferenceRebufferizer
#define RebufferizerTestAccess ReferenceRebufferizerTestAccess
#include VELMORA_REFERENCE_REBUFFERIZER_HEADER
#undef Rebufferizer
#undef RebufferizerTestAccess
