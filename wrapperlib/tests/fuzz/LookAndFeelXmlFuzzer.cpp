// Feeds arbitrary XML to the skin's readers of the GUI description: the first byte picks a
// component-local look-and-feel, the shared one, or a component's effect stack ("fx1", "fx2", ...),
// the rest is the document whose root element is read. A refusal must be an exception of the
// standard family; what is accepted is painted (popup-menu items with the set-up's constants, the
// effects at their three phases and at two scales), which must neither crash nor hang.

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"

#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace {

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

class FuzzOwner : public juce::Component, public IComponentFXOwner
{
public:
    FuzzOwner(DrawableShape::Kind inKind, float inScale) : mScale(inScale)
    {
        setBounds(4, 4, 40, 24);
        mOutline.mKind = inKind;
        mOutline.mArea = {0.0f, 0.0f, 40.0f, 24.0f};
        mOutline.mPath.addRoundedRectangle(mOutline.mArea, 5.0f);
    }

    juce::Component& GetFXComponent() override { return *this; }
    DrawableShape GetOutline() const override { return mOutline; }
    DrawableShape GetInnerOutline() const override
    {
        DrawableShape inner = mOutline;
        inner.mArea = mOutline.mArea.reduced(3.0f);
        inner.mPath.clear();
        inner.mPath.addEllipse(inner.mArea);
        return inner;
    }
    float GetScale() const override { return mScale; }
    bool IsHovered() const override { return false; }

private:
    DrawableShape mOutline;
    float mScale;
};

void PaintMenu(BaseLookAndFeel& ioLookAndFeel)
{
    juce::Image picture(juce::Image::ARGB, 64, 40, true, juce::SoftwareImageType());
    juce::Graphics graphics(picture);
    ioLookAndFeel.GetScaledFont(1.0f);
    ioLookAndFeel.drawPopupMenuBackground(graphics, 64, 40);
    ioLookAndFeel.drawPopupMenuItem(graphics, {0, 0, 64, 20}, false, false, true, true, true, "item", "K", nullptr,
                                    nullptr);
    ioLookAndFeel.drawPopupMenuItem(graphics, {0, 20, 64, 8}, true, true, false, false, false, "", "", nullptr, nullptr);
}

void PaintEffects(const rapidxml::xml_node<>* inNode, const DeclarativeUI::BasicShared& inShared, uint8_t inChoice)
{
    const auto kind = static_cast<DrawableShape::Kind>((inChoice >> 2) % 3);
    FuzzOwner owner(kind, (inChoice & 0x20) != 0 ? 2.0f : 0.75f);
    owner.SetFXStack(ComponentFXStack::CreateFromXML(owner, inNode, inNode->first_node(), inShared));
    if (owner.GetFXStack() == nullptr)
        return;
    FuzzOwner copy(kind, 1.0f);
    owner.GetFXStack()->CopyTo(copy);
    juce::Image picture(juce::Image::ARGB, 48, 32, true, juce::SoftwareImageType());
    juce::Graphics graphics(picture);
    for (int layer = 0; layer < 3; ++layer)
    {
        owner.RenderFX(graphics, layer, {-4, -4, 48, 32});
        copy.RenderFX(graphics, layer, {-4, -4, 48, 32});
    }
    owner.GetFXPaintBounds();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // The fuzzing thread becomes the message thread that components expect; a failed JUCE assertion
    // is a finding, not a line in the output.
    Velmora::Fuzz::StartJuceForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const uint8_t choice = inData[0];
    const std::string_view text(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    try
    {
        const auto document = xml_tools::ParseString(text);
        const auto* node = document.GetFirstElement();
        if (node == nullptr)
            return 0;
        DeclarativeUI::BasicShared shared;
        shared.SetSyntaxVersion((choice & 0x40) != 0 ? 2 : 1);
        shared.GetDoubleConstants().emplace("R", 6.0);
        switch (choice % 3)
        {
        case 0:
        {
            BaseLookAndFeel lookAndFeel("fuzz");
            try
            {
                lookAndFeel.InitFromXML(node, shared);
            }
            catch (const std::exception&)
            {
                // What applied before the refusal stays: paint with it all the same.
            }
            PaintMenu(lookAndFeel);
            break;
        }
        case 1:
        {
            // The shared look-and-feel changes process-wide colours: start each input afresh.
            CSingleton<ALookAndFeel>::DestroyInstance();
            ALookAndFeel& sharedLookAndFeel = CSingleton<ALookAndFeel>::GetInstance();
            sharedLookAndFeel.InitFromXML(node, shared);
            PaintMenu(sharedLookAndFeel);
            break;
        }
        default:
            PaintEffects(node, shared, choice);
            break;
        }
    }
    catch (const std::exception&)
    {
        // A refused document: the readers report through exceptions of the standard family.
    }
    return 0;
}
