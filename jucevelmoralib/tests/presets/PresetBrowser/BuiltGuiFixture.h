#pragma once

// A fixture that builds small GUI elements under a root with the test builder, ends the build as a
// whole GUI build would, and finds the built components by name and type.

#include "jucevelmoralib/tests/declarative/BuilderTestSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Testing {

template <class Root = DeclarativeUI::SmartComponent, class Presets = RecordingPreferences>
class BuiltGui : public ::testing::Test
{
protected:
    BuiltGui() { root.setSize(400, 300); }

    void Build(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString("<components>" + inXml + "</components>"));
        builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
    }
    // The end of a whole build, which a components-only build leaves out.
    void FinishBuild()
    {
        for (const auto& entry : builder.GetShared().GetComponents())
            if (entry.second != nullptr)
                entry.second->InitAfterAllGUILoaded(builder.GetShared());
    }
    template <class T> T& Get(std::string_view inName)
    {
        auto* typed = dynamic_cast<T*>(builder.GetComponent(inName));
        EXPECT_NE(typed, nullptr) << inName;
        return *typed;
    }

    Presets presets;
    FakeMidiAssignmentManager midi;
    Root root{"root"};
    DeskBuilder builder{presets, midi, &root, 0};
    std::vector<xml_tools::XmlDocumentHolder> documents;
};

} // namespace Velmora::Testing
