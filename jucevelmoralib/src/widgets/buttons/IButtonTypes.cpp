#include "jucevelmoralib/src/widgets/buttons/IButtonTypes.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "basictools/CException.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/buttons/IButtonTypes.cpp"

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<IButton> CreateIButton(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                       IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string type = reader.Text("type");
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const bool bound = params.mParamId != DeclarativeUI::IViewControlled::kNoParamId;
    DeclarativeUI::IParameterControllerGenerator* generator =
        bound ? ioShared.GetParameterControllerGenerator() : nullptr;
    const std::vector<uint32_t> ids = bound ? std::vector<uint32_t>{params.mParamId} : std::vector<uint32_t>{};

    std::unique_ptr<IButton> button;
    if (type.empty())
        button = std::make_unique<IButton>(inName, generator, ids);
    else
        [&]<class... Rows>(ButtonTypeTable<Rows...>)
        {
            (
                [&]
                {
                    if (button == nullptr && type == Rows::Composition::Tag::kType)
                        button = std::make_unique<typename Rows::Composition>(inName, generator, ids);
                }(),
                ...);
        }(IButtonTypeTable{});
    if (button == nullptr)
        VELMORA_THROW_FILE("IButton: Button unknown type='" + type + "'");

    if (bound)
    {
        button->IViewControlled::InitFromXML(inNode, inName, ioShared, params, false);
        DeclarativeUI::AttachParameterSlots(*button, *button, inMidiManager, ioShared, params);
    }
    if (ioShared.mRecordUsedTags)
    {
        ioShared.mUsedTags.insert("IButton");
        if (!type.empty())
            ioShared.mUsedTags.insert("IButton_" + type);
    }
    return button;
}

} // namespace Velmora::JuceVelmoraLib
