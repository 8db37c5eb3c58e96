#pragma once

// A builder over fake parameters for the tests of GUI actions, and the action a description built.

#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/tests/DeclarativeUI/ParameterTestSupport.h"
#include "jucevelmoralib/tests/Midi/MidiTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora::Testing {

class NoPresetManager : public JuceVelmoraLib::IPresetManager
{
};

class ActionFixture : public ::testing::Test
{
protected:
    ActionFixture() : builder(presets, midi, &root, 0) { builder.GetShared().SetSyntaxVersion(2); }

    // Builds the "actions" of the text and returns the last one by its title.
    template <class Action>
    Action& BuildAction(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString("<actions>" + inXml + "</actions>"));
        builder.BuildActionsNode(*documents.back().GetFirstElement());
        const auto* node = documents.back().GetFirstElement()->last_node();
        const std::string title(xml_tools::ValueOf(*node->first_attribute("title")));
        return *dynamic_cast<Action*>(builder.GetShared().GetActions().at(title));
    }

    NoPresetManager presets;
    FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    std::vector<xml_tools::XmlDocumentHolder> documents;
    WithFakeParameters<DeclarativeUI::UIBuilder> builder;
};

} // namespace Velmora::Testing
