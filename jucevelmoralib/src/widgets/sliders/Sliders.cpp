#include "jucevelmoralib/src/widgets/sliders/Sliders.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/CurveSlopeSlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftImageKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/Sliders.cpp"

namespace Velmora::DeclarativeUI {

std::vector<std::string_view> SliderParticipants(std::span<const SliderFeatureRow> inFeatures, SliderOp inOp)
{
    std::vector<std::string_view> names;
    for (const auto& feature : inFeatures)
        if ((feature.mOps & (1u << static_cast<int>(inOp))) != 0)
            names.push_back(feature.mName);
    return names;
}

void SliderHooks::FlagEditedEntry(std::vector<ParameterInfo>& ioInfos, uint32_t inEditedParamId)
{
    if (inEditedParamId == IViewControlled::kNoParamId)
        return;
    const auto entry = std::find_if(ioInfos.begin(), ioInfos.end(),
                                    [&](const ParameterInfo& inInfo) { return inInfo.mParamId == inEditedParamId; });
    if (entry != ioInfos.end())
        entry->mFlag = true;
}

std::unique_ptr<ISlider> BuildComposedSlider(SliderAllocator inAllocate, const rapidxml::xml_node<>& inNode,
                                             const std::string& inName,
                                             JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.empty() || params.mParamIds.front() != params.mParamId)
    {
        params.mParamIds.insert(params.mParamIds.begin(), params.mParamId);
        params.mParamNames.insert(params.mParamNames.begin(), std::string());
    }
    ISliderAttribute attributes;
    ISliderAttribute::SetAttributes(inNode, ioShared, attributes);

    auto [slider, parts] = inAllocate(inName, attributes, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    slider->Init();
    slider->IViewControlled::InitFromXML(inNode, inName, ioShared, params, false);
    // Every bound entry learns its controller, with or without a manager: the record then knows
    // whether the parameter can be learned and the controller reaches its record. Each slot's own
    // record: the main parameter put in front may stand in the list a second time.
    const auto& slots = slider->GetParamSlots();
    for (size_t index = 0; index < slots.size(); ++index)
        if (slots[index].mController != nullptr)
            slider->GetMidiAssignableAt(index).Init(inMidiManager, slider.get(), slots[index].mController.get());
    RegisterParamTooltip(slider.get(), slider.get(), ioShared.mParamTooltipListener, params);
    slider->SetSpecificAttributes(inNode, ioShared);
    parts->SetFeatureAttributes(inNode, inName, ioShared, params);
    slider->UpdateFromParam(params.mParamIds.front());
    return std::move(slider);
}

namespace {

template <class... Views>
std::span<const SliderRegistryRow> RegistryOfView(std::string_view inView, SliderTypeList<Views...>)
{
    std::span<const SliderRegistryRow> rows;
    ((rows.empty() && inView == Views::kViewName ? (rows = SliderRegistry<Views>(), void()) : void()), ...);
    return rows;
}

} // namespace

std::unique_ptr<ISlider> CreateComposedSlider(std::string_view inView, std::string_view inType,
                                              const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    for (const auto& row : RegistryOfView(inView, SliderViewTable{}))
        if (row.mType == inType)
            return BuildComposedSlider(row.mAllocate, inNode, inName, inMidiManager, ioShared);
    return nullptr;
}

template <class View, std::size_t kFirstTag, std::size_t kEndTag>
std::unique_ptr<ISlider> DispatchByTag(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                       const std::string& inName, JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                       SShared& ioShared)
{
    const std::span<const SliderRegistryRow> rows = SliderRegistry<View>();
    for (std::size_t tag = kFirstTag; tag < std::min(rows.size(), kEndTag); ++tag)
        if (rows[tag].mType == inType)
            return BuildComposedSlider(rows[tag].mAllocate, inNode, inName, inMidiManager, ioShared);
    return nullptr;
}

#define VELMORA_DISPATCH_BY_TAG(View, First, End)                                                                      \
    template std::unique_ptr<ISlider> DispatchByTag<View, First, End>(                                                 \
        std::string_view, const rapidxml::xml_node<>&, const std::string&, JuceVelmoraLib::IMidiAssignmentManager*,    \
        SShared&);
// The blocks of the chain below.
constexpr std::size_t kLastTag = static_cast<std::size_t>(-1);
VELMORA_DISPATCH_BY_TAG(SoftKnob, 1, kLastTag)
VELMORA_DISPATCH_BY_TAG(TextSlider, 1, kLastTag)
VELMORA_DISPATCH_BY_TAG(ImageTextSlider, 1, kLastTag)
VELMORA_DISPATCH_BY_TAG(ISlider, 1, 5)
VELMORA_DISPATCH_BY_TAG(ISlider, 5, 13)
VELMORA_DISPATCH_BY_TAG(ISlider, 13, 21)
VELMORA_DISPATCH_BY_TAG(ISlider, 21, kLastTag)
VELMORA_DISPATCH_BY_TAG(SoftBar, 1, 7)
VELMORA_DISPATCH_BY_TAG(SoftBar, 7, kLastTag)
VELMORA_DISPATCH_BY_TAG(SoftImageKnob, 1, 7)
VELMORA_DISPATCH_BY_TAG(SoftImageKnob, 7, kLastTag)
VELMORA_DISPATCH_BY_TAG(SlidingKnob, 1, 6)
VELMORA_DISPATCH_BY_TAG(SlidingKnob, 6, kLastTag)
VELMORA_DISPATCH_BY_TAG(ImageSlider, 1, 7)
VELMORA_DISPATCH_BY_TAG(ImageSlider, 7, kLastTag)
VELMORA_DISPATCH_BY_TAG(TextSlider, 38, kLastTag)
VELMORA_DISPATCH_BY_TAG(ImageTextSlider, 7, kLastTag)
VELMORA_DISPATCH_BY_TAG(CurveSlopeSlider, 1, 6)
VELMORA_DISPATCH_BY_TAG(CurveSlopeSlider, 6, kLastTag)
#undef VELMORA_DISPATCH_BY_TAG

std::unique_ptr<ISlider> CreateUntypedSlider(std::string_view inView, std::string_view inType,
                                             const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    if (!inType.empty())
        return nullptr;
    return CreateComposedSlider(inView, inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateTypedSlider(std::string_view inView, std::string_view inType,
                                           const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    if (inView == ISlider::kViewName)
    {
        if (auto slider = DispatchByTag<ISlider, 1, 5>(inType, inNode, inName, inMidiManager, ioShared))
            return slider;
        return CreatePlainSliderBlock2(inType, inNode, inName, inMidiManager, ioShared);
    }
    if (inView == SoftBar::kViewName)
    {
        if (auto slider = DispatchByTag<SoftBar, 1, 7>(inType, inNode, inName, inMidiManager, ioShared))
            return slider;
        return CreateSoftBarByType(inType, inNode, inName, inMidiManager, ioShared);
    }
    return CreateSliderByView(inView, inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreatePlainSliderBlock2(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                 const std::string& inName,
                                                 JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                 SShared& ioShared)
{
    if (auto slider = DispatchByTag<ISlider, 5, 13>(inType, inNode, inName, inMidiManager, ioShared))
        return slider;
    return CreatePlainSliderBlock3(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreatePlainSliderBlock3(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                 const std::string& inName,
                                                 JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                 SShared& ioShared)
{
    if (auto slider = DispatchByTag<ISlider, 13, 21>(inType, inNode, inName, inMidiManager, ioShared))
        return slider;
    return CreatePlainSliderBlock4(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreatePlainSliderBlock4(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                 const std::string& inName,
                                                 JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                 SShared& ioShared)
{
    return DispatchByTag<ISlider, 21>(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateSoftBarByType(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                             const std::string& inName,
                                             JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    return DispatchByTag<SoftBar, 7>(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateSliderByView(std::string_view inView, std::string_view inType,
                                            const rapidxml::xml_node<>& inNode, const std::string& inName,
                                            JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    if (inView == SoftKnob::kViewName)
        return CreateSoftKnobByType(inType, inNode, inName, inMidiManager, ioShared);
    if (inView == SoftImageKnob::kViewName)
        return CreateSoftImageKnobByType(inType, inNode, inName, inMidiManager, ioShared);
    return CreateSliderForElevenLetterView(inView, inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateSoftKnobByType(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                              const std::string& inName,
                                              JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    return DispatchByTag<SoftKnob>(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateSoftImageKnobByType(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                   const std::string& inName,
                                                   JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                   SShared& ioShared)
{
    if (auto slider = DispatchByTag<SoftImageKnob, 1, 7>(inType, inNode, inName, inMidiManager, ioShared))
        return slider;
    return CreateSoftImageKnobComposition(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateSoftImageKnobComposition(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                        const std::string& inName,
                                                        JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                        SShared& ioShared)
{
    return DispatchByTag<SoftImageKnob, 7>(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateTextSlider(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                          const std::string& inName,
                                          JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    return DispatchByTag<TextSlider>(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateImageTextSlider(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                               const std::string& inName,
                                               JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    return DispatchByTag<ImageTextSlider>(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateSlidingKnobComposition(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                      const std::string& inName,
                                                      JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                      SShared& ioShared)
{
    return DispatchByTag<SlidingKnob, 6>(inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> CreateSliderForElevenLetterView(std::string_view inView, std::string_view inType,
                                                         const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         SShared& ioShared)
{
    if (inView.size() != SlidingKnob::kViewName.size())
        return DispatchByView(inView, inType, inNode, inName, inMidiManager, ioShared);
    if (inView == SlidingKnob::kViewName)
    {
        if (auto slider = DispatchByTag<SlidingKnob, 1, 6>(inType, inNode, inName, inMidiManager, ioShared))
            return slider;
        return CreateSlidingKnobComposition(inType, inNode, inName, inMidiManager, ioShared);
    }
    if (inView == ImageSlider::kViewName)
    {
        if (auto slider = DispatchByTag<ImageSlider, 1, 7>(inType, inNode, inName, inMidiManager, ioShared))
            return slider;
        return DispatchByTag<ImageSlider, 7>(inType, inNode, inName, inMidiManager, ioShared);
    }
    return DispatchByView(inView, inType, inNode, inName, inMidiManager, ioShared);
}

std::unique_ptr<ISlider> DispatchByView(std::string_view inView, std::string_view inType,
                                        const rapidxml::xml_node<>& inNode, const std::string& inName,
                                        JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    if (inView == TextSlider::kViewName)
        return CreateTextSlider(inType, inNode, inName, inMidiManager, ioShared);
    if (inView == ImageTextSlider::kViewName)
        return CreateImageTextSlider(inType, inNode, inName, inMidiManager, ioShared);
    if (inView == CurveSlopeSlider::kViewName)
    {
        if (auto slider = DispatchByTag<CurveSlopeSlider, 1, 6>(inType, inNode, inName, inMidiManager, ioShared))
            return slider;
        return DispatchByTag<CurveSlopeSlider, 6>(inType, inNode, inName, inMidiManager, ioShared);
    }
    return nullptr;
}

std::unique_ptr<ISlider> CreateSlider(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                      JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    const auto resolve = [&](const rapidxml::xml_attribute<>& inAttribute)
    { return ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(inAttribute)); };

    const std::string tag(xml_tools::NameOf(inNode));
    std::string view = tag;
    if (tag == "slider")
        if (const auto* attribute = read.Find("view"))
            view = resolve(*attribute);
    std::string type;
    if (const auto* attribute = read.Find("type"))
        type = resolve(*attribute);

    std::unique_ptr<ISlider> slider;
    if (!type.empty() && type != "slider")
    {
        slider = CreateTypedSlider(view, type, inNode, inName, inMidiManager, ioShared);
        if (slider == nullptr)
            VELMORA_THROW_FILE("ISlider: slider unknown. view:'" + view + "', type='" + type + "'");
    }
    else
    {
        slider = CreateUntypedSlider(view, "", inNode, inName, inMidiManager, ioShared);
        if (slider == nullptr)
            VELMORA_THROW_FILE("ISlider: view unknown:'" + view + "'");
    }
    if (ioShared.mRecordUsedTags)
    {
        ioShared.mUsedTags.insert("ISlider");
        ioShared.mUsedTags.insert(type.empty() ? view : type + "_" + view);
    }
    return slider;
}

} // namespace Velmora::DeclarativeUI
