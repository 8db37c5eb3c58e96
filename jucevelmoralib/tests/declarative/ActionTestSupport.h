#pragma once

// A builder over fake parameters for the tests of GUI actions, and the action a description built.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora::Testing {

class NoPresetManager : public JuceVelmoraLib::IPresetManager
{
};

// Builds the "actions" of the text (the parsed text kept in ioDocuments) and returns the last one by
// its title.
template <class Action>
Action& BuildActionWith(DeclarativeUI::UIBuilder& ioBuilder, std::vector<xml_tools::XmlDocumentHolder>& ioDocuments,
                        const std::string& inXml)
{
    ioDocuments.push_back(xml_tools::ParseString("<actions>" + inXml + "</actions>"));
    ioBuilder.BuildActionsNode(*ioDocuments.back().GetFirstElement());
    const auto* node = ioDocuments.back().GetFirstElement()->last_node();
    const std::string title(xml_tools::ValueOf(*node->first_attribute("title")));
    return *dynamic_cast<Action*>(ioBuilder.GetShared().GetActions().at(title));
}

class ActionFixture : public ::testing::Test
{
protected:
    ActionFixture() : builder(presets, midi, &root, 0) { builder.GetShared().SetSyntaxVersion(2); }

    template <class Action> Action& BuildAction(const std::string& inXml)
    {
        return BuildActionWith<Action>(builder, documents, inXml);
    }

    NoPresetManager presets;
    FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    std::vector<xml_tools::XmlDocumentHolder> documents;
    WithFakeParameters<DeclarativeUI::UIBuilder> builder;
};

} // namespace Velmora::Testing
