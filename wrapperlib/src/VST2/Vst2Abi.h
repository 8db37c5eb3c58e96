#pragma once

// The VST 2.4 binary interface as a VST2 host sees it: the effect structure, its callbacks, the
// event blocks and the codes this plug-in answers or sends. Written from the published layout; the
// offsets below are what hosts compiled against it read.

#include <cstddef>
#include <cstdint>

namespace Velmora::WrapperLib::Vst2 {

struct AEffect;

using HostCallback = intptr_t (*)(AEffect* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue,
                                  void* inPointer, float inOption);
using DispatcherProc = HostCallback;
using ProcessProc = void (*)(AEffect* inEffect, float** inInputs, float** outOutputs, int32_t inFrames);
using ProcessDoubleProc = void (*)(AEffect* inEffect, double** inInputs, double** outOutputs, int32_t inFrames);
using SetParameterProc = void (*)(AEffect* inEffect, int32_t inIndex, float inValue);
using GetParameterProc = float (*)(AEffect* inEffect, int32_t inIndex);

inline constexpr int32_t kEffectMagic = 0x56737450; // 'VstP'
inline constexpr int32_t kVstVersion = 2400;

struct AEffect
{
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // the accumulating form, unused since 2.4
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(sizeof(void*) == 8, "the layout below is the 64-bit one");
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);

enum EffectFlags : int32_t
{
    kFlagHasEditor = 1,
    kFlagCanReplacing = 16,
    kFlagProgramChunks = 32,
    kFlagIsSynth = 256,
};

enum PlugCategory : intptr_t
{
    kCategoryEffect = 1,
    kCategorySynth = 2,
};

struct VstEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type; // kMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

inline constexpr int32_t kMidiType = 1;

struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2]; // numEvents of them in truth
};

static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstEvents, events) == 16);

// The editor's rectangle as a VST2 host reads it.
struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8);

// Text sizes of the interface, the terminating NUL included.
inline constexpr size_t kParamTextSize = 8;
// The longest text a host hands in to be read as a parameter value (effString2Parameter).
inline constexpr size_t kTypedTextSize = 256;
inline constexpr size_t kProgramNameSize = 24;
inline constexpr size_t kEffectNameSize = 32;
inline constexpr size_t kVendorTextSize = 64;
// The fields of ParameterProperties.
inline constexpr size_t kLongLabelSize = 64;
inline constexpr size_t kShortLabelSize = 8;
inline constexpr size_t kCategoryLabelSize = 24;

// What a 2.4 host asks of a parameter beyond effGetParamName's eight bytes (effGetParameterProperties):
// its full name in `label`, a short one in `shortLabel`; the flags say which other fields hold
// anything.
struct ParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kLongLabelSize];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[kShortLabelSize];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[kCategoryLabelSize];
    char future[16];
};
static_assert(sizeof(ParameterProperties) == 152);
static_assert(offsetof(ParameterProperties, label) == 12);
static_assert(offsetof(ParameterProperties, flags) == 76);
static_assert(offsetof(ParameterProperties, shortLabel) == 96);
static_assert(offsetof(ParameterProperties, displayIndex) == 104);
static_assert(offsetof(ParameterProperties, categoryLabel) == 112);

enum Opcode : int32_t
{
    kOpen = 0,
    kClose = 1,
    kSetProgram = 2,
    kGetProgram = 3,
    kGetProgramName = 5,
    kGetParamLabel = 6,
    kGetParamDisplay = 7,
    kGetParamName = 8,
    kSetSampleRate = 10,
    kSetBlockSize = 11,
    kMainsChanged = 12,
    kEditGetRect = 13,
    kEditOpen = 14,
    kEditClose = 15,
    kEditIdle = 19,
    kGetChunk = 23,
    kSetChunk = 24,
    kProcessEvents = 25,
    kCanBeAutomated = 26,
    kString2Parameter = 27,
    kGetProgramNameIndexed = 29,
    kGetPlugCategory = 35,
    kGetEffectName = 45,
    kGetVendorString = 47,
    kGetProductString = 48,
    kGetVendorVersion = 49,
    kVendorSpecific = 50,
    kCanDo = 51,
    kGetParameterProperties = 56,
    kGetVstVersion = 58,
    kStartProcess = 71,
    kStopProcess = 72,
};

enum HostOpcode : int32_t
{
    kHostAutomate = 0,
    kHostVersion = 1,
    kHostIOChanged = 13,
    kHostGetProductString = 33,
    kHostVendorSpecific = 35,
    kHostCanDo = 37,
    kHostUpdateDisplay = 42,
    kHostSizeWindow = 15,
    kHostBeginEdit = 43,
    kHostEndEdit = 44,
};

} // namespace Velmora::WrapperLib::Vst2
