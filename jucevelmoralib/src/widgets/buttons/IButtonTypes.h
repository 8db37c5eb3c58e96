#pragma once

// The types of "ibutton": one table of rows naming the tag and the feature of each composition, and
// the factory that looks a "type" up in it.

#include "jucevelmoralib/src/widgets/buttons/features/ButtonFeatures.h"
#include "jucevelmoralib/src/widgets/buttons/features/WithParamIncrement.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

// Tags: empty types naming the compositions; kType is what the GUI XML writes in "type".
struct MouseGroupButton
{
    static constexpr std::string_view kType = "mousegroup";
};
struct ToggleSwitch
{
    static constexpr std::string_view kType = "toggle-switch";
};
struct IconButton
{
    static constexpr std::string_view kType = "icon";
};
struct IncrementButton
{
    static constexpr std::string_view kType = "increment";
};

template <class Tag, class Feature> struct ButtonRow
{
    using Composition = ButtonComposer<Tag, Feature>;
};
template <class... Rows> struct ButtonTypeTable
{
};
using IButtonTypeTable =
    ButtonTypeTable<ButtonRow<MouseGroupButton, WithMouseOverGroup>, ButtonRow<ToggleSwitch, WithToggleSwitch>,
                    ButtonRow<IconButton, WithIcon>, ButtonRow<IncrementButton, WithParamIncrement>>;

using MouseGroupIButton = ButtonComposer<MouseGroupButton, WithMouseOverGroup>;
using ToggleSwitchIButton = ButtonComposer<ToggleSwitch, WithToggleSwitch>;
using IconIButton = ButtonComposer<IconButton, WithIcon>;
using IncrementIButton = ButtonComposer<IncrementButton, WithParamIncrement>;

// The button of an "ibutton" element: a plain IButton without a type, else the composition of the
// type's row; an unknown type throws "IButton: Button unknown type='" + type + "'".
std::unique_ptr<IButton> CreateIButton(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                       IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
