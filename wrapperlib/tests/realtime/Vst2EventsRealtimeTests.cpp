// A VST2 host's events of one block as the processor reads them, converted under the real-time
// guard as the audio thread converts them.

#include "GuardedRun.h"

#include "VST2/Vst2Events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Steinberg;
using namespace Velmora::WrapperLib::Vst2;
using Velmora::Testing::GuardCounts;
using Velmora::Testing::RunGuarded;

namespace {

// Controller 7 on any channel, pitch bend and channel pressure on channel 0.
struct Mapping final : Vst::IMidiMapping
{
    VELMORA_LENT_FUNKNOWN
    tresult PLUGIN_API getMidiControllerAssignment(int32, int16 inChannel, Vst::CtrlNumber inNumber,
                                                   Vst::ParamID& outId) override
    {
        if (inNumber == 7)
            outId = 100;
        else if (inChannel == 0 && inNumber == Vst::kPitchBend)
            outId = 101;
        else if (inChannel == 0 && inNumber == Vst::kAfterTouch)
            outId = 102;
        else
            return kResultFalse;
        return kResultOk;
    }
};

VstMidiEvent Midi(int32_t inOffset, uint8_t inStatus, uint8_t inData1, uint8_t inData2, int32_t inSize = 32)
{
    return VstMidiEvent{kMidiType,
                        inSize,
                        inOffset,
                        0,
                        0,
                        0,
                        {static_cast<char>(inStatus), static_cast<char>(inData1), static_cast<char>(inData2), 0},
                        0,
                        0,
                        0,
                        0};
}

// A host's block of these events. VstEvents ends in a flexible array: the storage has room for
// every pointer behind its header.
VstEvents* Block(std::vector<VstMidiEvent>& ioMidi, std::vector<VstEvent*> inMore, std::vector<uint8_t>& outStorage)
{
    std::vector<VstEvent*> pointers;
    for (auto& event : ioMidi)
        pointers.push_back(reinterpret_cast<VstEvent*>(&event));
    pointers.insert(pointers.end(), inMore.begin(), inMore.end());
    outStorage.assign(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(outStorage.data());
    events->numEvents = static_cast<int32_t>(pointers.size());
    std::copy(pointers.begin(), pointers.end(), events->events);
    return events;
}

struct Point
{
    Vst::ParamID mId;
    int32_t mOffset;
    double mValue;
    bool operator==(const Point&) const = default;
};

std::vector<Point> Points(FixedParameterChanges& inChanges)
{
    std::vector<Point> points;
    for (int32 i = 0; i < inChanges.getParameterCount(); ++i)
    {
        Vst::IParamValueQueue* queue = inChanges.getParameterData(i);
        for (int32 p = 0; p < queue->getPointCount(); ++p)
        {
            int32 offset = 0;
            double value = 0;
            queue->getPoint(p, offset, value);
            points.push_back({queue->getParameterId(), offset, value});
        }
    }
    return points;
}

TEST(Vst2EventsRealtime, NotesAndControllersConvertWithoutAllocatingLockingOrWriting)
{
    std::vector<VstMidiEvent> midi = {
        Midi(0, 0x91, 60, 127),    // note-on, channel 1
        Midi(10, 0x90, 60, 0),     // velocity 0: a note-off
        Midi(20, 0x80, 61, 64),    // note-off
        Midi(30, 0xA2, 62, 127),   // poly pressure, channel 2
        Midi(40, 0xB5, 7, 127),    // controller 7, channel 5
        Midi(50, 0xB0, 8, 127),    // controller 8: not assigned, dropped
        Midi(60, 0xE0, 0, 64),     // pitch bend, centre
        Midi(70, 0xD0, 127, 0),    // channel pressure
        Midi(80, 0xE1, 0, 64),     // pitch bend on channel 1: not assigned
        Midi(512, 0x90, 63, 100),  // offset at the block size: on its last sample
        Midi(-1, 0x90, 60, 100),   // negative offset
        Midi(5, 0x90, 60, 100, 8), // too small for a MIDI event
        Midi(6, 0xF8, 0, 0),       // clock: nothing to convert
    };
    VstEvent other{6, 32, 0, 0, {}}; // a SysEx block, not MIDI
    std::vector<uint8_t> storage;
    VstEvents* events = Block(midi, {&other, nullptr}, storage);

    Mapping mapping;
    FixedEventList list;
    FixedParameterChanges changes;
    GuardCounts counts;
    RunGuarded(counts, [&] { ConvertEvents(events, 512, &mapping, list, changes); });
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);

    ASSERT_EQ(list.getEventCount(), 5);
    Vst::Event event{};
    list.getEvent(0, event);
    EXPECT_EQ(event.type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(event.noteOn.channel, 1);
    EXPECT_EQ(event.noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(event.noteOn.velocity, 1.f);
    list.getEvent(1, event);
    EXPECT_EQ(event.type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(event.sampleOffset, 10);
    list.getEvent(2, event);
    EXPECT_EQ(event.type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(event.noteOff.pitch, 61);
    list.getEvent(3, event);
    EXPECT_EQ(event.type, Vst::Event::kPolyPressureEvent);
    EXPECT_EQ(event.polyPressure.channel, 2);
    EXPECT_EQ(event.sampleOffset, 30);
    list.getEvent(4, event);
    EXPECT_EQ(event.type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(event.noteOn.pitch, 63);
    EXPECT_EQ(event.sampleOffset, 511);

    EXPECT_THAT(Points(changes),
                testing::ElementsAre(Point{100, 40, 1.0}, Point{101, 60, 8192 / 16383.0}, Point{102, 70, 1.0}));
}

// The audio thread maps controllers through a table filled from the mapping beforehand.
TEST(Vst2EventsRealtime, TheTableOfAMappingMapsAsTheMappingDoesWithoutLocks)
{
    Mapping mapping;
    MidiMappingTable table;
    table.Refresh(&mapping);
    std::vector<VstMidiEvent> midi = {Midi(40, 0xB5, 7, 127), Midi(50, 0xB0, 8, 127), Midi(60, 0xE0, 0, 64),
                                      Midi(70, 0xD0, 127, 0), Midi(80, 0xE1, 0, 64)};
    std::vector<uint8_t> storage;
    VstEvents* events = Block(midi, {}, storage);
    FixedEventList list;
    FixedParameterChanges changes;
    GuardCounts counts;
    RunGuarded(counts, [&] { ConvertEvents(events, 512, &table, list, changes); });
    EXPECT_EQ(counts.mAllocations + counts.mLocks + counts.mWrites, 0u);
    EXPECT_THAT(Points(changes),
                testing::ElementsAre(Point{100, 40, 1.0}, Point{101, 60, 8192 / 16383.0}, Point{102, 70, 1.0}));

    // Other buses and numbers out of range are never mapped; a table without a mapping maps nothing.
    Vst::ParamID id = 0;
    EXPECT_EQ(table.getMidiControllerAssignment(1, 5, 7, id), kResultFalse);
    EXPECT_EQ(table.getMidiControllerAssignment(0, 16, 7, id), kResultFalse);
    EXPECT_EQ(table.getMidiControllerAssignment(0, 5, Vst::kCountCtrlNumber, id), kResultFalse);
    EXPECT_EQ(table.getMidiControllerAssignment(0, 5, 7, id), kResultOk);
    EXPECT_EQ(id, 100u);
    table.Refresh(nullptr);
    EXPECT_EQ(table.getMidiControllerAssignment(0, 5, 7, id), kResultFalse);
}

TEST(Vst2EventsRealtime, FullListsDropWhatDoesNotFitAndNoMappingDropsControllers)
{
    std::vector<VstMidiEvent> midi(FixedEventList::kCapacity + 10, Midi(0, 0x90, 60, 100));
    midi.push_back(Midi(1, 0xB0, 7, 127));
    std::vector<uint8_t> storage;
    VstEvents* events = Block(midi, {}, storage);

    FixedEventList list;
    FixedParameterChanges changes;
    GuardCounts counts;
    RunGuarded(counts,
               [&]
               {
                   ConvertEvents(events, 512, nullptr, list, changes);
                   ConvertEvents(nullptr, 512, nullptr, list, changes);
               });
    EXPECT_EQ(counts.mAllocations + counts.mLocks + counts.mWrites, 0u);
    EXPECT_EQ(list.getEventCount(), FixedEventList::kCapacity);
    EXPECT_EQ(changes.getParameterCount(), 0);

    // Points of one parameter stay in offset order: a later one at an earlier offset updates the last.
    changes.Add(5, 10, 0.1);
    changes.Add(5, 3, 0.7);
    changes.Add(5, 20, 0.9);
    EXPECT_THAT(Points(changes), testing::ElementsAre(Point{5, 10, 0.7}, Point{5, 20, 0.9}));
}

} // namespace
