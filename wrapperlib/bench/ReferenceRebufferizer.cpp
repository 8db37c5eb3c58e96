// The reference rebufferizer's source under its other class name. Its own include of
// "VelmoraProcessor/Rebufferizer.h" finds the reference header first (the build's -iquote folder);
// every other header is the current tree's.
#define Rebufferizer ReferenceRebufferizer
#define RebufferizerTestAccess ReferenceRebufferizerTestAccess
#include VELMORA_REFERENCE_REBUFFERIZER_SOURCE
