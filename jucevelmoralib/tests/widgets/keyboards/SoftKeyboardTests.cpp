// The soft keyboard cloned from its two template children: placement, look, presses, glissandos and
// the keys following their parameters.

#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardWidgets.h"
#include "jucevelmoralib/src/widgets/keyboards/SoftKeyboard.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::IButton;
using JuceVelmoraLib::SoftKeyboard;
using Testing::MakeMouseEvent;

namespace {

class SoftKeyboards : public Testing::CurveFixture
{
protected:
    std::unique_ptr<SoftKeyboard> Make(const std::string& inAttributes, int inWidth = 101,
                                       const std::string& inBlackEffects = {})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString("<soft-keyboard param=\"10\" " + inAttributes + "/>")));
        const auto& node = *documents.back()->GetFirstElement();
        auto widget = DeclarativeUI::CreateKeyboardWidget(node, "soft-keyboard", "S", shared);
        auto* typed = dynamic_cast<SoftKeyboard*>(widget.get());
        EXPECT_NE(typed, nullptr);
        widget.release();
        std::unique_ptr<SoftKeyboard> keyboard(typed);
        keyboard->SetWidgetAttributes(&node, nullptr, shared);
        keyboard->setSize(inWidth, 100);
        for (const auto& [suffix, width, height] :
             {std::tuple{" White Key Template", 30, 100}, std::tuple{" Black Key Template", 12, 60}})
        {
            auto modelOwned = std::make_unique<IButton>("S" + std::string(suffix), nullptr, std::vector<uint32_t>{});
            auto* model = modelOwned.get();
            model->setBounds(0, 0, width, height);
            model->SetMonostable(false);
            // Drawn keys without pictures take clicks everywhere; the keys inherit it.
            JuceVelmoraLib::SetAlphaHitTested(*model, false);
            if (!inBlackEffects.empty() && std::string(suffix).find("Black") != std::string::npos)
            {
                documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
                    xml_tools::ParseString("<fx " + inBlackEffects + "/>")));
                model->SetFXStack(JuceVelmoraLib::ComponentFXStack::CreateFromXML(
                    *model, documents.back()->GetFirstElement(), nullptr, shared));
            }
            keyboard->addAndMakeVisible(model);
            keyboard->AddSmartChild(std::move(modelOwned));
        }
        keyboard->InitAfterBuild();
        keyboard->LayoutChildren();
        return keyboard;
    }
    std::vector<int> VelocitiesTo(uint32_t inId) const
    {
        std::vector<int> velocities;
        for (const float value : WritesTo(inId))
            velocities.push_back(static_cast<int>(std::lround(value * 127.0f)));
        return velocities;
    }
};

} // namespace

TEST_F(SoftKeyboards, KeysAreClonedFromTheTemplatesAndStretched)
{
    auto keyboard = Make("nb-keys=\"4\" first-midi-note=\"64\"");
    ASSERT_EQ(keyboard->GetKeyCount(), 4u);
    EXPECT_EQ(keyboard->GetKey(3)->getWidth(), 31) << "G takes the pixel the truncated gaps left";
    EXPECT_EQ(keyboard->GetKey(2)->getBounds(), juce::Rectangle<int>(62, 0, 12, 60)) << "F# centred in its gap";
    EXPECT_EQ(keyboard->GetKey(2)->getName(), "S_Key2");
    EXPECT_TRUE(keyboard->GetKey(0)->IsMonostable());
    EXPECT_FALSE(JuceVelmoraLib::IsAlphaHitTested(*keyboard->GetKey(2))) << "the template's attributes are copied";
    EXPECT_GE(keyboard->getIndexOfChildComponent(keyboard->GetKeysContainer()), 0);
    const auto* container = keyboard->GetKeysContainer();
    EXPECT_EQ(container->getIndexOfChildComponent(keyboard->GetKey(2)), container->getNumChildComponents() - 1)
        << "the black key in front";
}

TEST_F(SoftKeyboards, KeysTakeTheirTemplatesEffects)
{
    auto keyboard =
        Make("nb-keys=\"4\" first-midi-note=\"64\"", 101, R"(fx1="drop-shadow" fx1-drop-shadow-radius="4")");
    const auto* effects = keyboard->GetKey(2)->GetFXStack();
    ASSERT_NE(effects, nullptr) << "the black key";
    ASSERT_EQ(effects->GetEffects().size(), 1u);
    EXPECT_EQ(&effects->GetEffects()[0]->GetOwner(), keyboard->GetKey(2));
    EXPECT_EQ(keyboard->GetKey(1)->GetFXStack(), nullptr) << "the white template has none";
}

TEST_F(SoftKeyboards, AGlissandoReachesADisabledKeyThatReactsWhenDisabled)
{
    auto keyboard = Make("nb-keys=\"4\" first-midi-note=\"64\"");
    IButton* f = keyboard->GetKey(1);
    IButton* black = keyboard->GetKey(2);
    black->setEnabled(false);
    const juce::Point<float> down(10.0f, 50.0f);
    const juce::Point<float> over(30.0f, 30.0f);
    keyboard->onSmartComponentMouseDown(f, MakeMouseEvent(*f, down, juce::ModifierKeys::leftButtonModifier, down));
    keyboard->onSmartComponentMouseDrag(f, MakeMouseEvent(*f, over, juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_TRUE(VelocitiesTo(12).empty()) << "a disabled key takes no note";
    keyboard->onSmartComponentMouseUp(f, MakeMouseEvent(*f, over, {}, down));
    black->GetAttributesMap()
        .GetAttribute("react-to-mouse-when-disabled")
        .mSetter(*black, JuceVelmoraLib::AttributeValue(true));
    keyboard->onSmartComponentMouseDown(f, MakeMouseEvent(*f, down, juce::ModifierKeys::leftButtonModifier, down));
    keyboard->onSmartComponentMouseDrag(f, MakeMouseEvent(*f, over, juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_EQ(VelocitiesTo(12), (std::vector<int>{63}));
}

TEST_F(SoftKeyboards, PressGlissandoAndRelease)
{
    auto keyboard = Make("nb-keys=\"4\" first-midi-note=\"64\"");
    IButton* f = keyboard->GetKey(1);
    const juce::Point<float> down(10.0f, 50.0f);
    keyboard->onSmartComponentMouseDown(f, MakeMouseEvent(*f, down, juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_EQ(VelocitiesTo(11), (std::vector<int>{63}));
    // From white F onto black F#: F ends, then F# plays, by the height of F#.
    const juce::Point<float> over(30.0f, 30.0f);
    keyboard->onSmartComponentMouseDrag(f, MakeMouseEvent(*f, over, juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_EQ(VelocitiesTo(11), (std::vector<int>{63, 0}));
    EXPECT_EQ(VelocitiesTo(12), (std::vector<int>{63}));
    keyboard->onSmartComponentMouseUp(f, MakeMouseEvent(*f, over, {}, down));
    EXPECT_EQ(VelocitiesTo(12), (std::vector<int>{63, 0}));
}

TEST_F(SoftKeyboards, KeysFollowTheirParametersAndTheOffset)
{
    auto keyboard = Make("nb-keys=\"4\" nb-keys-handled=\"6\" first-midi-note=\"64\"");
    generator.mParams[11].mValue = 0.5f;
    keyboard->OnParamChanged(11);
    EXPECT_TRUE(keyboard->GetKey(1)->IsToggled());
    Testing::CallSlot<void(int)>(*keyboard, "SetStartNoteOffset", 1);
    EXPECT_TRUE(keyboard->GetKey(0)->IsToggled()) << "the note now shown by key 0";
    // Presses drive the parameter at key + offset; none past the list.
    IButton* g = keyboard->GetKey(3);
    const juce::Point<float> down(10.0f, 100.0f);
    keyboard->onSmartComponentMouseDown(g, MakeMouseEvent(*g, down, juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_EQ(VelocitiesTo(14), (std::vector<int>{127}));
    keyboard->onSmartComponentMouseUp(g, MakeMouseEvent(*g, down, {}, down));
    Testing::CallSlot<void(int)>(*keyboard, "SetStartNoteOffset", 5);
    keyboard->onSmartComponentMouseDown(g, MakeMouseEvent(*g, down, juce::ModifierKeys::leftButtonModifier, down));
    for (const auto& [id, param] : generator.mParams)
        EXPECT_LT(id, 16u) << "nothing outside the list is driven";
}

TEST_F(SoftKeyboards, MissingTemplatesAreRefused)
{
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString("<soft-keyboard param=\"10\" nb-keys=\"4\" first-midi-note=\"64\"/>")));
    auto widget =
        DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(), "soft-keyboard", "S", shared);
    EXPECT_THROW(widget->InitAfterBuild(), CException);
}

TEST_F(SoftKeyboards, TheImageFormBuildsItsTemplatesFromThePictures)
{
    Testing::TempFolder folder{"softkbd"};
    const auto picture = [&](const std::string& inName, int inWidth, int inHeight)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        image.clear(image.getBounds(), juce::Colours::white);
        juce::File file((folder.Path() / inName).string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
        return (folder.Path() / inName).string();
    };
    const std::string whiteUp = picture("wu.png", 20, 100);
    const std::string whiteDown = picture("wd.png", 20, 100);
    const std::string blackUp = picture("bu.png", 10, 60);
    const std::string blackDown = picture("bd.png", 10, 60);
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        "<soft-keyboard param=\"10\" nb-keys=\"4\" first-midi-note=\"64\" white-margin=\"2\" white-pressed=\"" +
        whiteDown + "\" white-released=\"" + whiteUp + "\" black-pressed=\"" + blackDown + "\" black-released=\"" +
        blackUp + "\"/>")));
    const auto& node = *documents.back()->GetFirstElement();
    auto widget = DeclarativeUI::CreateKeyboardWidget(node, "soft-keyboard", "S", shared);
    ASSERT_NE(dynamic_cast<JuceVelmoraLib::SoftKeyboardWithImages*>(widget.get()), nullptr);
    auto* keyboard = static_cast<SoftKeyboard*>(widget.get());
    keyboard->SetWidgetAttributes(&node, nullptr, shared);
    keyboard->setSize(90, 50);
    keyboard->InitAfterBuild();
    ASSERT_EQ(keyboard->GetKeyCount(), 4u);
    // White keys 90 / 3 - 2 = 28 wide; the black key 10 x 28 / 20 by 60 x 50 / 100.
    EXPECT_EQ(keyboard->GetKey(0)->getWidth(), 28);
    EXPECT_EQ(keyboard->GetKey(2)->getWidth(), 14);
    EXPECT_EQ(keyboard->GetKey(2)->getHeight(), 30);
    EXPECT_EQ(keyboard->GetKey(2)->GetImageAttribute("bg-image"), keyboard->GetImageAttribute("BlackReleased"));

    // The element's own "white-pressed" chooses the form; its other pictures may come from its style.
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString("<s white-released=\"" + whiteUp + "\" black-pressed=\"" + blackDown +
                               "\" black-released=\"" + blackUp + "\"/>")));
    const auto* style = documents.back()->GetFirstElement();
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        "<soft-keyboard param=\"10\" nb-keys=\"4\" first-midi-note=\"64\" white-pressed=\"" + whiteDown + "\"/>")));
    const auto& styled = *documents.back()->GetFirstElement();
    auto styledWidget = DeclarativeUI::CreateKeyboardWidget(styled, "soft-keyboard", "T", shared);
    ASSERT_NE(dynamic_cast<JuceVelmoraLib::SoftKeyboardWithImages*>(styledWidget.get()), nullptr);
    auto* styledKeyboard = static_cast<SoftKeyboard*>(styledWidget.get());
    ASSERT_NO_THROW(styledKeyboard->SetWidgetAttributes(&styled, style, shared));
    EXPECT_EQ(styledKeyboard->GetImageAttribute("BlackReleased"), keyboard->GetImageAttribute("BlackReleased"));
}

TEST_F(SoftKeyboards, PictureWithAKeyDown)
{
    Testing::TempFolder folder{"softkbdpicture"};
    const auto picture = [&](const std::string& inName, int inWidth, int inHeight, juce::Colour inColour)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        juce::Graphics graphics(image);
        graphics.fillAll(inColour);
        graphics.setColour(juce::Colours::grey);
        graphics.drawRect(0, 0, inWidth, inHeight);
        juce::File file((folder.Path() / inName).string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
        return (folder.Path() / inName).string();
    };
    const std::string attributes = "white-released=\"" + picture("wu.png", 20, 100, juce::Colours::white) +
                                   "\" white-pressed=\"" + picture("wd.png", 20, 100, juce::Colours::orange) +
                                   "\" black-released=\"" + picture("bu.png", 12, 60, juce::Colours::black) +
                                   "\" black-pressed=\"" + picture("bd.png", 12, 60, juce::Colours::darkred) + "\"";
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        "<soft-keyboard param=\"10\" nb-keys=\"12\" first-midi-note=\"60\" " + attributes + "/>")));
    const auto& node = *documents.back()->GetFirstElement();
    std::unique_ptr<DeclarativeUI::SmartComponent> widget =
        DeclarativeUI::CreateKeyboardWidget(node, "soft-keyboard", "S", shared);
    auto* keyboard = static_cast<SoftKeyboard*>(widget.get());
    keyboard->SetWidgetAttributes(&node, nullptr, shared);
    keyboard->setSize(140, 60);
    keyboard->InitAfterBuild();
    keyboard->LayoutChildren();
    for (uint32_t id : {14u, 16u})
    {
        generator.mParams[id].mValue = 0.5f;
        keyboard->OnParamChanged(id);
    }
    EXPECT_TRUE(keyboard->GetKey(4)->IsToggled());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*keyboard, "soft-keyboard-keys-down"));
}
