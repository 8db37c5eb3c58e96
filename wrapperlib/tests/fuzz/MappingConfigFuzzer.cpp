// Feeds arbitrary documents to the readers of the mapping configuration: the mapped parameters of the
// root, the destinations, conditions and envelopes below them, the per-instrument data and the
// default macros. Whatever the bytes, the readers must answer or throw without a crash, a hang or
// undefined behaviour, and what they read must keep the envelope limit.

#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/tests/Macros/NeutralBaseController.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace Velmora;
using namespace Velmora::WrapperLib;

// A controller without parameters: the readers ask nothing of it.
class EmptyController : public WrapperLib::Testing::NeutralBaseController,
                        public IActionController,
                        public JuceVelmoraLib::IMidiAssignmentManager
{
public:
    void LoadResources(const std::string&) override {}
    uint8_t GetInitialStateResult() const override { return 1; }
    bool TakeProcessCalledFlag() override { return false; }
    std::optional<ParamId> GetReservedParamId(ReservedFamily, uint32_t, uint32_t) const override { return {}; }

    const ParamDescriptor& GetParamDescriptor(ParamId) const override { return ParamDescriptor::GetDefault(); }
    ParamInterface& AddParamListener(ParamId inId, IParamListener&) override { return GetParamInterface(inId); }
    ParamInterface& GetParamInterface(ParamId inId) override
    {
        throw std::logic_error("ParamInterface " + std::to_string(inId) + " not found");
    }
    float GetParamValue(ParamId) const override { return 0.0f; }
    DataBlock GetParamData(ParamId) const override { return {nullptr, 0}; }
    void SetParamValue(ParamChangeSource, ParamId, const ParamValue&) override {}
    void SetParamValueIfChanged(ParamChangeSource, ParamId, const ParamValue&) override {}
    ParamChangeSource TakeNextChangeSource() override { return 13; }
    bool IsInitialising() const override { return false; }
    bool IsApplyingPresetAsState() const override { return false; }
    bool IsBuildingGui(uint32_t) const override { return false; }
    bool IsUndoingOrRedoing() const override { return false; }
    PresetSamplesSetup GetPresetSamplesSetup() const override { return {}; }

    bool IsPitchBendController(int) const override { return false; }
    bool IsAftertouchController(int) const override { return false; }
    bool CheckAssignmentDimensions(int, int) const override { return true; }
    bool IsMidiAssignModeOn() const override { return false; }
    void SetMidiAssignMode(bool) override {}
    uint32_t GetParamIdSelectedForMidiCCAssignment() const override { return kNoParamId; }
    void SetParamIdSelectedForMidiCCAssignment(uint32_t, bool) override {}
    uint32_t GetMidiAssignParamId() const override { return kNoParamId; }
    uint32_t GetParamIdMidiAssignmentChangedParamId() const override { return kNoParamId; }
    std::string GetParamName(uint32_t) const override { return {}; }
};

using Velmora::Fuzz::Check;

int64_t LeadingNumber(const rapidxml::xml_node<>& inNode, const char* inName)
{
    const rapidxml::xml_attribute<>* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? std::strtoll(attribute->value(), nullptr, 10) : 0;
}

// How many times the node's content is read at most: blocks, loops and per-slot lists multiply. A
// document that repeats its content millions of times is slow by design, not a fault.
bool WithinRepeatBudget(const rapidxml::xml_node<>& inNode, double inRepeats)
{
    const std::string_view name = xml_tools::NameOf(inNode);
    double repeats = inRepeats;
    if (name == "block")
        repeats *= static_cast<double>(LeadingNumber(inNode, "nbblock"));
    else if (name == "for")
        repeats *=
            static_cast<double>(LeadingNumber(inNode, "to")) - static_cast<double>(LeadingNumber(inNode, "from")) + 1.0;
    else if (name == "slot")
        repeats *= static_cast<double>(LeadingNumber(inNode, "id")) + 1.0;
    if (repeats > 10000.0 || repeats < -10000.0)
        return false;
    for (rapidxml::xml_node<>* child : xml_tools::ChildElements(inNode))
        if (!WithinRepeatBudget(*child, repeats < 1.0 ? 1.0 : repeats))
            return false;
    return true;
}

void CheckEnvelopes(const DestinationList& inDests)
{
    for (const MappingDest& dest : inDests)
    {
        Check(dest.envelope.steps.size() <= kMaxEnvelopeSteps);
        for (const MappingCondition& condition : dest.conditions)
            Check(condition.envelope.steps.size() <= kMaxEnvelopeSteps);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kAssert);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    xml_tools::XmlDocumentHolder document;
    try
    {
        document = xml_tools::ParseString(text);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    rapidxml::xml_node<>* root = document.GetFirstElement();
    if (root == nullptr || !WithinRepeatBudget(*root, 1.0))
        return 0;

    EmptyController controller;
    ParamMappingMgr manager(controller, controller, controller);
    try
    {
        manager.LoadMappedParams(*root, {}, 0);
    }
    catch (const std::exception&)
    {
    }
    for (const MappedParam& param : manager.GetMappedParams())
        for (const DestinationList& dests : param.destinations)
            CheckEnvelopes(dests);

    auto macros = std::make_unique<DefaultMacroTable>();
    auto data = std::make_unique<InstrumentMappingTable>();
    try
    {
        LoadDefaultMappingMacros(xml_tools::ChildElements(*root, "defaultmappingmacro").front(), *macros, *data, 13);
    }
    catch (const std::exception&)
    {
    }
    for (const DefaultMappingMacro& macro : (*macros)[13])
        CheckEnvelopes(macro.destinations);
    return 0;
}
