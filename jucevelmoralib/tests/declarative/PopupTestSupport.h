#pragma once

// Popups built by the builder from small GUI descriptions under a root component, the whole-GUI
// step run as after a load, and the clicks and keys a user gives them.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

// The shared popups of a GUI: a message popup with two buttons and a checkbox, a text-input popup
// and a progress popup, each 50 x 40 over a 101 x 100 root, hidden until shown as a skin declares them.
inline std::string MessagePopupXml(const std::string& inName = "MessagePopup", const std::string& inAttributes = "")
{
    return "<message-popup title=\"" + inName + "\" x=\"0\" y=\"0\" w=\"50\" h=\"40\" hide=\"1\" " + inAttributes +
           ">" + "<label title=\"" + inName +
           " Title\" x=\"0\" y=\"0\" w=\"50\" h=\"8\"/>"
           "<label title=\"" +
           inName +
           " Title Icon\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
           "<label title=\"" +
           inName +
           " Message\" x=\"0\" y=\"10\" w=\"50\" h=\"10\"/>"
           "<component title=\"" +
           inName +
           " Checkbox Container\" x=\"0\" y=\"20\" w=\"50\" h=\"8\">"
           "<ibutton title=\"" +
           inName +
           " Checkbox\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
           "<label title=\"" +
           inName +
           " Checkbox Text\" x=\"10\" y=\"0\" w=\"40\" h=\"8\"/></component>"
           "<ibutton title=\"" +
           inName +
           " Buttons 1\" x=\"0\" y=\"30\" w=\"20\" h=\"8\"/>"
           "<ibutton title=\"" +
           inName +
           " Buttons 2\" x=\"25\" y=\"30\" w=\"20\" h=\"8\"/>"
           "</message-popup>";
}

// A text-input popup with its title, icon, message, entry and two buttons, 50 x 40.
inline std::string TextInputPopupXml(const std::string& inName = "TextInputPopup")
{
    return "<text-input-popup title=\"" + inName +
           "\" x=\"0\" y=\"0\" w=\"50\" h=\"40\" hide=\"1\">"
           "<label title=\"" +
           inName +
           " Title\" x=\"0\" y=\"0\" w=\"50\" h=\"8\"/>"
           "<label title=\"" +
           inName +
           " Title Icon\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
           "<label title=\"" +
           inName +
           " Message\" x=\"0\" y=\"8\" w=\"50\" h=\"8\"/>"
           "<textbox title=\"" +
           inName +
           " Text Entry\" x=\"0\" y=\"18\" w=\"50\" h=\"8\" editable=\"1\"/>"
           "<ibutton title=\"" +
           inName +
           " Buttons 1\" x=\"0\" y=\"30\" w=\"20\" h=\"8\"/>"
           "<ibutton title=\"" +
           inName + " Buttons 2\" x=\"25\" y=\"30\" w=\"20\" h=\"8\"/></text-input-popup>";
}

// The builder of the tests: fake parameters, and "test-browser-combobox" for the preset browser's
// combobox, whose own widget comes with the preset browser views.
class PopupBuilder : public WithFakeParameters<DeclarativeUI::UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;

protected:
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateProductWidget(const XmlNode& inNode,
                                                                       const std::string& inName) override
    {
        if (xml_tools::NameOf(inNode) == "test-browser-combobox")
            return std::make_unique<JuceVelmoraLib::BrowserCombobox>(inName);
        return nullptr;
    }
};

// Builds components under a root as a GUI file's "components" element, then the whole-GUI steps.
inline void BuildUnder(DeclarativeUI::UIBuilder& ioBuilder, DeclarativeUI::SmartComponent& ioRoot,
                       std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>>& ioDocuments,
                       const std::string& inXml)
{
    ioDocuments.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString("<components>" + inXml + "</components>")));
    ioBuilder.BuildComponentsNode(*ioDocuments.back()->GetFirstElement(), ioRoot, 0);
    for (const auto& entry : ioBuilder.GetShared().GetComponents())
        if (entry.second != nullptr)
            entry.second->InitAfterAllGUILoaded(ioBuilder.GetShared());
    for (const auto& entry : ioBuilder.GetShared().GetComponents())
        if (entry.second != nullptr)
            entry.second->InitAsynchronouslyAtTheEnd();
}

// One GUI built under its own root over a manager, which a test may destroy as the editor's
// closing does (its documents go first).
struct RootedGui
{
    RootedGui(JuceVelmoraLib::IPresetManager& ioManager, FakeMidiAssignmentManager& ioMidi, int inWidth, int inHeight)
        : mBuilder{ioManager, ioMidi, &mRoot, 0}
    {
        mRoot.setSize(inWidth, inHeight);
    }
    ~RootedGui() { mDocuments.clear(); }
    void Build(const std::string& inXml) { BuildUnder(mBuilder, mRoot, mDocuments, inXml); }

    DeclarativeUI::SmartComponent mRoot{"root"};
    PopupBuilder mBuilder;
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> mDocuments;
};

// The text of what the call throws; "no exception" when it returns.
inline std::string ErrorTextOf(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const CException& inError)
    {
        return inError.GetText();
    }
    catch (const std::exception& inError)
    {
        return inError.what();
    }
    return "no exception";
}

// The fixture over any such builder; PopupFixture is the usual one.
template <class Builder> class PopupFixtureWith : public ::testing::Test
{
protected:
    // The name the fixtures' tests use for their base.
    using PopupFixture = PopupFixtureWith;

    PopupFixtureWith() { root.setSize(101, 100); }

    // Builds the components under the root, then the whole-GUI step.
    void Build(const std::string& inXml) { BuildUnder(builder, root, documents, inXml); }
    std::string BuildError(const std::string& inXml)
    {
        return ErrorTextOf([&] { Build(inXml); });
    }
    // The build's CException with where it is located: "<text> @ <source>:<line>".
    std::string BuildErrorAt(const std::string& inXml)
    {
        return ThrownTextAt([&] { Build(inXml); });
    }
    template <class T> T& Get(const std::string& inName)
    {
        auto* component = dynamic_cast<T*>(builder.GetComponent(inName));
        EXPECT_NE(component, nullptr) << inName;
        return *component;
    }
    DeclarativeUI::SShared& Shared() { return builder.GetShared(); }

    // A left click: press and release at the component's middle.
    static void Click(juce::Component& ioComponent, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> middle(static_cast<float>(ioComponent.getWidth()) / 2.0f,
                                        static_cast<float>(ioComponent.getHeight()) / 2.0f);
        // The pointer is over it: buttons drop a release outside.
        auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(&ioComponent);
        if (smart != nullptr)
            smart->SimulateHover(true);
        ioComponent.mouseDown(MakeMouseEvent(ioComponent, middle, inMods, middle));
        ioComponent.mouseUp(MakeMouseEvent(ioComponent, middle, inMods, middle));
        if (smart != nullptr)
            smart->SimulateHover(false);
    }

    class NoPresets : public JuceVelmoraLib::IPresetManager
    {
    };

    NoPresets presets;
    FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    Builder builder{presets, midi, &root, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
};

using PopupFixture = PopupFixtureWith<PopupBuilder>;

} // namespace Velmora::Testing
