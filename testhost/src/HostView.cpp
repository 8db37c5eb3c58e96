#include "HostView.h"

#include "Phrase.h"
#include "Render.h"

#include "wrapperlib/src/VST2/Vst2Abi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace VelmoraHost {

namespace {

namespace Vst = Steinberg::Vst;
namespace Vst2 = Velmora::WrapperLib::Vst2;

constexpr int kChannels = 16;
constexpr int kProgramsPerList = 128;
// The units after the root and the sixteen channel units are the groups' and the sections'.
constexpr Vst::UnitID kFirstGroupUnit = kChannels + 1;

std::string Narrow(const Vst::TChar* inText)
{
    std::string text;
    for (size_t i = 0; i < 128 && inText[i] != 0; ++i)
        text += inText[i] < 0x80 ? static_cast<char>(inText[i]) : '?';
    return text;
}

Vst::IComponent* ComponentOf(juce::AudioPluginInstance& inInstance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& inClient) override { mComponent = inClient.getIComponentPtr(); }
        Vst::IComponent* mComponent = nullptr;
    } visitor;
    inInstance.getExtensions(visitor);
    return visitor.mComponent;
}

// The instance's faces a VST3 host talks to: the component JUCE holds, and its controller and unit
// faces (one object in this plug-in, asked for as a host asks).
struct Faces
{
    explicit Faces(juce::AudioPluginInstance& inInstance)
        : mComponent(ComponentOf(inInstance)), mController(mComponent), mUnits(mComponent), mMidiMapping(mComponent)
    {
    }
    bool Complete() const { return mComponent != nullptr && mController && mUnits && mMidiMapping; }

    Vst::IComponent* mComponent;
    Steinberg::FUnknownPtr<Vst::IEditController> mController;
    Steinberg::FUnknownPtr<Vst::IUnitInfo> mUnits;
    Steinberg::FUnknownPtr<Vst::IMidiMapping> mMidiMapping;
};

struct ParameterView
{
    Vst::ParameterInfo mInfo{};
    std::string mTitle;
    std::string mUnits;
    double mValue = 0.0;
};

struct HostView
{
    std::vector<ParameterView> mParameters;
    std::map<Vst::UnitID, Vst::UnitInfo> mUnits;
    std::vector<Vst::ProgramListInfo> mLists;
};

HostView Read(Faces& ioFaces)
{
    HostView view;
    for (Steinberg::int32 i = 0; i < ioFaces.mController->getParameterCount(); ++i)
    {
        ParameterView parameter;
        if (ioFaces.mController->getParameterInfo(i, parameter.mInfo) != Steinberg::kResultOk)
            continue;
        parameter.mTitle = Narrow(parameter.mInfo.title);
        parameter.mUnits = Narrow(parameter.mInfo.units);
        parameter.mValue = ioFaces.mController->getParamNormalized(parameter.mInfo.id);
        view.mParameters.push_back(parameter);
    }
    for (Steinberg::int32 i = 0; i < ioFaces.mUnits->getUnitCount(); ++i)
    {
        Vst::UnitInfo unit{};
        if (ioFaces.mUnits->getUnitInfo(i, unit) == Steinberg::kResultOk)
            view.mUnits[unit.id] = unit;
    }
    for (Steinberg::int32 i = 0; i < ioFaces.mUnits->getProgramListCount(); ++i)
    {
        Vst::ProgramListInfo list{};
        if (ioFaces.mUnits->getProgramListInfo(i, list) == Steinberg::kResultOk)
            view.mLists.push_back(list);
    }
    return view;
}

const ParameterView* Titled(const HostView& inView, const std::string& inTitle)
{
    for (const ParameterView& parameter : inView.mParameters)
        if (parameter.mTitle == inTitle)
            return &parameter;
    return nullptr;
}

std::string UnitName(const HostView& inView, Vst::UnitID inUnit)
{
    const auto found = inView.mUnits.find(inUnit);
    return found != inView.mUnits.end() ? Narrow(found->second.name) : "no unit " + std::to_string(inUnit);
}

// The channel units and their program-change parameters, the named parameters' group units, and
// the units every parameter names; "" when all hold, else what was seen.
std::string UnitProblems(const HostView& inView, const std::vector<std::string>& inNames, std::string& outSeen)
{
    std::ostringstream problems;
    int channelsPlaced = 0;
    for (int channel = 0; channel < kChannels; ++channel)
    {
        const std::string title = "VST_ProgramChange_" + std::to_string(channel);
        const ParameterView* parameter = Titled(inView, title);
        const auto unit = inView.mUnits.find(channel + 1);
        if (parameter == nullptr || (parameter->mInfo.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
            problems << title << " is no program-change parameter; ";
        else if (parameter->mInfo.unitId != channel + 1)
            problems << title << " in unit " << parameter->mInfo.unitId << ", want " << channel + 1 << "; ";
        else if (unit == inView.mUnits.end() || unit->second.programListId != channel ||
                 Narrow(unit->second.name) != "Program Ch" + std::to_string(channel + 1))
            problems << "unit " << channel + 1 << " is not channel " << channel + 1 << "'s; ";
        else
            ++channelsPlaced;
    }
    std::string named;
    for (const std::string& name : inNames)
    {
        const ParameterView* parameter = Titled(inView, name);
        if (parameter == nullptr)
        {
            problems << "no parameter " << name << "; ";
            continue;
        }
        const Vst::UnitID unit = parameter->mInfo.unitId;
        if (unit < kFirstGroupUnit || inView.mUnits.count(unit) == 0)
            problems << name << " in unit " << unit << " (" << UnitName(inView, unit) << "), want a group's; ";
        named += (named.empty() ? "" : ", ") + name + " in \"" + UnitName(inView, unit) + "\"";
    }
    int inGroups = 0;
    std::set<Vst::UnitID> unknown;
    for (const ParameterView& parameter : inView.mParameters)
    {
        if (inView.mUnits.count(parameter.mInfo.unitId) == 0)
            unknown.insert(parameter.mInfo.unitId);
        inGroups += parameter.mInfo.unitId >= kFirstGroupUnit ? 1 : 0;
    }
    for (const Vst::UnitID unit : unknown)
        problems << "a parameter names unit " << unit << ", which is not listed; ";
    if (inGroups == 0)
        problems << "no parameter in a group's unit; ";
    outSeen = std::to_string(channelsPlaced) + " program-change parameters in their channel units, " +
              std::to_string(inGroups) + " of " + std::to_string(inView.mParameters.size()) + " parameters in " +
              std::to_string(std::max<int>(0, static_cast<int>(inView.mUnits.size()) - kFirstGroupUnit)) +
              " group units; " + named;
    return problems.str();
}

std::string ValueProblems(const HostView& inView, std::string& outSeen)
{
    std::ostringstream problems;
    int outside = 0;
    for (const ParameterView& parameter : inView.mParameters)
    {
        const double value = parameter.mValue;
        const double fallback = parameter.mInfo.defaultNormalizedValue;
        if (!(value >= 0.0 && value <= 1.0) || !(fallback >= 0.0 && fallback <= 1.0))
        {
            if (++outside <= 3)
                problems << parameter.mTitle << " at " << value << ", default " << fallback << "; ";
        }
    }
    if (outside > 3)
        problems << "and " << outside - 3 << " more";
    outSeen = std::to_string(inView.mParameters.size()) + " values and defaults within 0..1";
    return problems.str();
}

// What a host resets a control to is what a new instance plays: every parameter a host may set
// (neither read-only, nor hidden, nor a program change) has its value at its default.
std::string DefaultProblems(const HostView& inView, std::string& outSeen)
{
    constexpr Steinberg::int32 kNotSet =
        Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsHidden | Vst::ParameterInfo::kIsProgramChange;
    std::ostringstream problems;
    int compared = 0;
    int differ = 0;
    for (const ParameterView& parameter : inView.mParameters)
    {
        if ((parameter.mInfo.flags & kNotSet) != 0)
            continue;
        ++compared;
        const double fallback = parameter.mInfo.defaultNormalizedValue;
        if (std::abs(parameter.mValue - fallback) <= 1e-4)
            continue;
        if (++differ <= 12)
            problems << parameter.mTitle << " defaults to " << fallback << " and plays " << parameter.mValue << "; ";
    }
    if (differ > 12)
        problems << "and " << differ - 12 << " more";
    outSeen = std::to_string(compared) + " parameters a host sets play their defaults";
    return problems.str();
}

// A readable unit is a word of letters or a sign, no code of how values are written.
std::string UnitTextProblems(const HostView& inView, std::string& outSeen)
{
    std::set<std::string> units;
    std::ostringstream problems;
    for (const ParameterView& parameter : inView.mParameters)
    {
        const std::string& text = parameter.mUnits;
        const bool readable =
            text.size() <= 4 &&
            std::none_of(text.begin(), text.end(),
                         [](char inChar) { return inChar == '-' || (inChar >= '0' && inChar <= '9'); });
        if (!readable)
            problems << parameter.mTitle << " shows the units \"" << text << "\"; ";
        if (!text.empty())
            units.insert(text);
    }
    outSeen.clear();
    for (const std::string& unit : units)
        outSeen += (outSeen.empty() ? "" : " ") + unit;
    if (const ParameterView* cutoff = Titled(inView, "Cutoff"))
        outSeen += "; Cutoff in \"" + cutoff->mUnits + "\"";
    return problems.str();
}

std::string ProgramProblems(Faces& ioFaces, const HostView& inView, juce::AudioPluginInstance& inInstance)
{
    std::ostringstream problems;
    if (inView.mLists.size() != static_cast<size_t>(kChannels))
        problems << inView.mLists.size() << " program lists, want " << kChannels << "; ";
    for (const Vst::ProgramListInfo& list : inView.mLists)
    {
        Vst::String128 first{};
        Vst::String128 last{};
        if (list.programCount != kProgramsPerList ||
            ioFaces.mUnits->getProgramName(list.id, 0, first) != Steinberg::kResultOk ||
            ioFaces.mUnits->getProgramName(list.id, kProgramsPerList - 1, last) != Steinberg::kResultOk ||
            Narrow(first) != "ProgramChange 1" || Narrow(last) != "ProgramChange 128" ||
            Narrow(list.name) != "ProgramList Ch" + std::to_string(list.id + 1))
            problems << "list " << list.id << " \"" << Narrow(list.name) << "\" with " << list.programCount
                     << " programs, \"" << Narrow(first) << "\" to \"" << Narrow(last) << "\"; ";
    }
    // The host's own program list comes from the first program-change parameter's unit.
    if (inInstance.getNumPrograms() != kProgramsPerList || inInstance.getProgramName(0) != "ProgramChange 1" ||
        inInstance.getProgramName(kProgramsPerList - 1) != "ProgramChange 128")
        problems << "the host lists " << inInstance.getNumPrograms() << " programs, \""
                 << inInstance.getProgramName(0).toStdString() << "\" first; ";
    return problems.str();
}

std::string PresetOf(juce::AudioPluginInstance& inInstance)
{
    juce::MemoryBlock blob;
    inInstance.getStateInformation(blob);
    return StatePresetName(ComponentState(blob));
}

// The host's parameters (by index) whose value the host shows differs from the one the controller
// holds: a host that keeps the values it shows (JUCE's hosting) reads them again only when asked.
std::set<int> Unshown(juce::AudioPluginInstance& inInstance, Faces& ioFaces)
{
    std::set<int> unshown;
    const juce::Array<juce::AudioProcessorParameter*>& parameters = inInstance.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        Vst::ParameterInfo info{};
        if (ioFaces.mController->getParameterInfo(i, info) != Steinberg::kResultOk)
            continue;
        const auto held = static_cast<float>(ioFaces.mController->getParamNormalized(info.id));
        if (std::abs(parameters[i]->getValue() - held) > 1e-6f)
            unshown.insert(i);
    }
    return unshown;
}

// A program change whose load ends on the plug-in's own thread, then a state read before the host
// has turned its message queue, where the load's request to read the values again waits: the host
// must show, once the read returns, the values the state holds.
std::string ShownAfterLoadProblems(juce::AudioPluginInstance& ioInstance, Faces& ioFaces, int inProgram,
                                   std::string& outSeen)
{
    // Whatever the host was asked to read before has been read.
    std::set<int> before = Unshown(ioInstance, ioFaces);
    PumpUntil([&] { return (before = Unshown(ioInstance, ioFaces)).empty(); }, std::chrono::seconds(2));
    const std::string first = PresetOf(ioInstance);
    ioInstance.setCurrentProgram(inProgram);
    // The values have landed once the controller holds one the host does not show; the host's queue
    // is not turned meanwhile.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto landed = [&]
    {
        for (const int index : Unshown(ioInstance, ioFaces))
            if (before.count(index) == 0)
                return true;
        return false;
    };
    while (!landed() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!landed())
        return "program " + std::to_string(inProgram + 1) + " over \"" + first + "\" moved no value in 10 s";
    juce::MemoryBlock state;
    ioInstance.getStateInformation(state);
    const std::string loaded = StatePresetName(ComponentState(state));
    std::ostringstream problems;
    int stale = 0;
    const juce::Array<juce::AudioProcessorParameter*>& parameters = ioInstance.getParameters();
    for (const int index : Unshown(ioInstance, ioFaces))
    {
        if (before.count(index) != 0 || ++stale > 3)
            continue;
        Vst::ParameterInfo info{};
        ioFaces.mController->getParameterInfo(index, info);
        problems << Narrow(info.title) << " shows " << parameters[index]->getValue() << " and holds "
                 << ioFaces.mController->getParamNormalized(info.id) << "; ";
    }
    if (stale > 3)
        problems << "and " << stale - 3 << " more; ";
    outSeen = "after program " + std::to_string(inProgram + 1) + " loaded \"" + loaded + "\" over \"" + first +
              "\", a state read before the host's next turn comes with the values it shows";
    const std::string text = problems.str();
    return text.empty() ? text : outSeen + ": " + text;
}

// A control change as a host that keeps its edit controller in step sends it: to the parameter the
// plug-in's MIDI mapping names for it.
bool SendControlChange(Faces& ioFaces, int inController, int inValue)
{
    Vst::ParamID id = 0;
    if (ioFaces.mMidiMapping->getMidiControllerAssignment(0, 0, static_cast<Vst::CtrlNumber>(inController), id) !=
        Steinberg::kResultOk)
        return false;
    return ioFaces.mController->setParamNormalized(id, inValue / 127.0) == Steinberg::kResultOk;
}

// The names a VST2 host reads, index by index as the VST3 host read inTitles: effGetParamName
// keeps to its seven characters for old hosts, effGetParameterProperties gives the whole title (to
// its field's 63 bytes) with the same short name.
Finding Vst2NamesOf(Vst2::AEffect& ioEffect, const std::vector<std::string>& inTitles)
{
    std::ostringstream problems;
    int wrong = 0;
    std::string example;
    if (ioEffect.numParams != static_cast<int32_t>(inTitles.size()))
        problems << ioEffect.numParams << " VST2 parameters for " << inTitles.size() << " VST3 ones; ";
    for (int32_t i = 0; i < ioEffect.numParams && i < static_cast<int32_t>(inTitles.size()); ++i)
    {
        char shortName[64] = {};
        Vst2::ParameterProperties properties{};
        const bool named = ioEffect.dispatcher(&ioEffect, Vst2::kGetParamName, i, 0, shortName, 0.f) == 1;
        const bool described =
            ioEffect.dispatcher(&ioEffect, Vst2::kGetParameterProperties, i, 0, &properties, 0.f) == 1;
        const std::string& title = inTitles[static_cast<size_t>(i)];
        const std::string longName(properties.label, strnlen(properties.label, sizeof(properties.label)));
        const std::string shortLabel(properties.shortLabel,
                                     strnlen(properties.shortLabel, sizeof(properties.shortLabel)));
        const bool ok = named && described && std::strlen(shortName) <= 7 && longName == title.substr(0, 63) &&
                        shortLabel == shortName && title.compare(0, std::strlen(shortName), shortName) == 0;
        if (!ok && ++wrong <= 3)
            problems << "parameter " << i << " \"" << title << "\" reads \"" << shortName << "\" and \"" << longName
                     << "\" (short \"" << shortLabel << "\"); ";
        if (ok && example.empty() && title.size() > 7)
            example = "\"" + title + "\" as \"" + longName + "\", short \"" + shortName + "\"";
    }
    if (wrong > 3)
        problems << "and " << wrong - 3 << " more; ";
    if (example.empty())
        problems << "no parameter with a name longer than seven characters read whole; ";
    const std::string text = problems.str();
    return {text.empty(), "vst2 names",
            text.empty() ? std::to_string(ioEffect.numParams) + " parameters named whole, " + example : text};
}

} // namespace

std::vector<Finding> CheckHostView(const InstanceMaker& inMake, const std::vector<std::string>& inNames,
                                   double inSampleRate, int inBlockSize, double inTailSeconds,
                                   std::vector<std::string>& outTitles)
{
    std::vector<Finding> findings;
    const auto add = [&](const std::string& inCheck, const std::string& inProblems, const std::string& inSeen) {
        findings.push_back({inProblems.empty(), inCheck, inProblems.empty() ? inSeen : inProblems});
    };

    std::unique_ptr<juce::AudioPluginInstance> instance = inMake();
    if (instance == nullptr)
        return {{false, "view", "no instance"}};
    Faces faces(*instance);
    if (!faces.Complete())
        return {{false, "view", "the component offers no edit controller, unit information or MIDI mapping"}};

    // As created once its default preset has loaded, and after a state restore, which exchanges the
    // parameters as a preset load does.
    PumpUntil([&] { return !PresetOf(*instance).empty(); }, std::chrono::seconds(10));
    const std::string initial = PresetOf(*instance);
    const HostView created = Read(faces);
    outTitles.clear();
    for (const ParameterView& parameter : created.mParameters)
        outTitles.push_back(parameter.mTitle);
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    const HostView restored = Read(faces);

    for (const auto& [label, view] : {std::pair<const char*, const HostView&>{"created", created},
                                      std::pair<const char*, const HostView&>{"restored", restored}})
    {
        std::string seen;
        const std::string unitProblems = UnitProblems(view, inNames, seen);
        add(std::string("units ") + label, unitProblems, seen);
        const std::string valueProblems = ValueProblems(view, seen);
        add(std::string("values ") + label, valueProblems, seen);
    }
    {
        std::string seen;
        const std::string defaultProblems = DefaultProblems(created, seen);
        add("defaults created", defaultProblems.empty() ? "" : "with \"" + initial + "\": " + defaultProblems,
            seen + " with \"" + initial + "\"");
    }
    int moved = 0;
    for (size_t i = 0; i < created.mParameters.size() && i < restored.mParameters.size(); ++i)
        moved += created.mParameters[i].mInfo.unitId != restored.mParameters[i].mInfo.unitId ? 1 : 0;
    add("units kept", moved == 0 ? "" : std::to_string(moved) + " parameter(s) in another unit after the restore",
        "every parameter in the unit it had");
    std::string seen;
    const std::string textProblems = UnitTextProblems(restored, seen);
    add("unit texts", textProblems, seen);
    add("programs", ProgramProblems(faces, restored, *instance),
        std::to_string(restored.mLists.size()) + " lists of " + std::to_string(kProgramsPerList) +
            " programs; the host lists \"" + instance->getProgramName(0).toStdString() + "\" to \"" +
            instance->getProgramName(kProgramsPerList - 1).toStdString() + "\"");

    // The factory playlist (bank select 0 = 0), its second song (bank select 32 = 1), then the host's
    // program 3 (index 2): that song's third preset. Each sound is a fresh instance's, which plays
    // the same phrase the same way every time: one as created, one restored with the state the
    // program change left.
    const juce::MidiMessageSequence phrase = BuiltInPhrase();
    const auto renderOf = [&](const juce::MemoryBlock* inState)
    {
        std::unique_ptr<juce::AudioPluginInstance> fresh = inMake();
        if (fresh == nullptr)
            return RenderResult{};
        if (inState != nullptr)
        {
            fresh->setStateInformation(inState->getData(), static_cast<int>(inState->getSize()));
            PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        }
        RenderResult result = Render(*fresh, phrase, inSampleRate, inBlockSize, inTailSeconds);
        fresh->releaseResources();
        return result;
    };
    const RenderResult before = renderOf(nullptr);
    const std::string first = PresetOf(*instance);
    const bool banks = SendControlChange(faces, 0, 0) && SendControlChange(faces, 32, 1);
    constexpr int kProgram = 2;
    instance->setCurrentProgram(kProgram);
    // A host that saves at once saves what the program change plays.
    const std::string savedAtOnce = PresetOf(*instance);
    constexpr const char* kWanted = "Big Lead";
    std::string loaded;
    PumpUntil([&] { return (loaded = PresetOf(*instance)) == kWanted; }, std::chrono::seconds(10));
    juce::MemoryBlock changed;
    instance->getStateInformation(changed);
    const RenderResult after = renderOf(&changed);
    const bool differs = before.mAudio.getNumSamples() > 0 && !BitIdentical(before.mAudio, after.mAudio);
    // What a listener hears of the loaded preset: every note, in the octave the preset plays it.
    bool heard = true;
    std::string notes;
    for (const Finding& finding :
         CheckHeard(after.mAudio, phrase, inSampleRate, instance->getLatencySamples(), Pitches::kPreset))
    {
        heard = heard && finding.mPassed;
        notes += "; " + finding.mCheck + ": " + finding.mDetail;
    }
    std::ostringstream change;
    change << "bank select 0 = 0, 32 = 1 " << (banks ? "taken" : "refused") << ", program " << kProgram + 1 << " (\""
           << instance->getProgramName(kProgram).toStdString() << "\") loaded \"" << loaded << "\" over \"" << first
           << "\"; the phrase " << (differs ? "sounds otherwise" : "sounds the same") << notes;
    add("program change",
        banks && loaded == kWanted && differs && heard
            ? ""
            : change.str() + "; want \"" + kWanted + "\", another sound, heard at its pitches",
        change.str());
    add("program change saved",
        savedAtOnce == kWanted
            ? ""
            : "a state read right after the program change names \"" + savedAtOnce + "\", want \"" + kWanted + "\"",
        "a state read right after the program change names \"" + savedAtOnce + "\"");
    {
        // The song's first preset.
        std::string shown;
        const std::string problems = ShownAfterLoadProblems(*instance, faces, 0, shown);
        add("program change shown", problems, shown);
    }
    instance->releaseResources();
    return findings;
}

std::vector<Finding> CheckVst2Scan(const std::string& inBinary, const std::string& inClassVersion,
                                   const std::vector<std::string>& inTitles)
{
    void* library = dlopen(inBinary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return {{false, "vst2 scan", "cannot open " + inBinary + ": " + dlerror()}};
    using EntryPoint = Vst2::AEffect* (*)(Vst2::HostCallback);
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    const Vst2::HostCallback host = [](Vst2::AEffect*, int32_t inOpcode, int32_t, intptr_t, void*, float) -> intptr_t
    { return inOpcode == Vst2::kHostVersion ? Vst2::kVstVersion : 0; };
    Vst2::AEffect* effect = entry != nullptr ? entry(host) : nullptr;
    if (effect == nullptr)
    {
        dlclose(library);
        return {{false, "vst2 scan", "the binary's VSTPluginMain gives no effect"}};
    }
    // As hosts read it: below 10,000 one decimal digit a part; up to 0xFFFF four digits of the
    // number's five; above, a byte a part, major first.
    const auto read = [](intptr_t inVersion)
    {
        const auto v = static_cast<uint32_t>(inVersion);
        if (v == 0)
            return std::string();
        if (v < 10000)
            return std::to_string(v / 1000) + "." + std::to_string(v / 100 % 10) + "." + std::to_string(v / 10 % 10);
        if (v < 0x10000)
            return std::to_string(v / 10000) + "." + std::to_string(v / 1000 % 10) + "." + std::to_string(v / 100 % 10);
        return std::to_string(v >> 16 & 0xFF) + "." + std::to_string(v >> 8 & 0xFF) + "." + std::to_string(v & 0xFF);
    };
    const std::string vendor = read(effect->dispatcher(effect, Vst2::kGetVendorVersion, 0, 0, nullptr, 0.f));
    const std::string own = read(effect->version);
    const Finding names = Vst2NamesOf(*effect, inTitles);
    effect->dispatcher(effect, Vst2::kClose, 0, 0, nullptr, 0.f);
    dlclose(library);
    std::string wanted = inClassVersion;
    if (const size_t third = wanted.find('.', wanted.find('.', wanted.find('.') + 1) + 1); third != std::string::npos)
        wanted.resize(third);
    const std::string seen = "effGetVendorVersion reads \"" + vendor + "\", the effect's version \"" + own + "\"";
    if (vendor != wanted || own != wanted)
        return {{false, "vst2 scan", seen + ", want \"" + wanted + "\" (the class's " + inClassVersion + ")"}, names};
    return {{true, "vst2 scan", seen + ", as the class's " + inClassVersion}, names};
}

} // namespace VelmoraHost
