// The smart component: its child tree and listeners, visibility, layout, standard signals and
// slots, the set-attribute slots and the attribute table.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/Flex.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using JuceVelmoraLib::AttributeCast;
using JuceVelmoraLib::AttributeValue;
using JuceVelmoraLib::VelmoraContext;
using Testing::SignalRecorder;
using Testing::SlotOf;

namespace {

// A child owned by its parent through both the toolkit and the entries, as the builder adds it.
SmartComponent* AddChild(SmartComponent& ioParent, const std::string& inName, juce::Rectangle<int> inBounds = {})
{
    auto childOwned = std::make_unique<SmartComponent>(inName);
    auto* child = childOwned.get();
    child->setBounds(inBounds);
    ioParent.addAndMakeVisible(child);
    ioParent.AddSmartChild(std::move(childOwned));
    return child;
}

class Listener : public ISmartComponentListener
{
public:
    explicit Listener(std::string inName, bool inAllowVisibility = true)
        : ISmartComponentListener(std::move(inName)), mAllowVisibility(inAllowVisibility)
    {
    }
    bool onSmartComponentVisibilityChangeRequested(SmartComponent*, bool) override
    {
        ++mRequests;
        return mAllowVisibility;
    }
    void onSmartComponentDeleted(SmartComponent* inComponent) override { mDeleted.push_back(inComponent); }

    bool mAllowVisibility;
    int mRequests = 0;
    std::vector<SmartComponent*> mDeleted;
};

} // namespace

// Layout.

TEST(SmartComponentLayout, EachPlacementModeAndTheRounding)
{
    struct Case
    {
        const char* mWhat;
        int32_t mMode;
        ChildEntry::Rect mRecord;
        bool mWithContext;
        juce::Rectangle<int> mParent;
        juce::Rectangle<int> mExpected;
    };
    const Case cases[] = {
        {"relative", kRelative, {0.25, 0.5, 0.5, 0.25}, false, {0, 0, 201, 100}, {50, 50, 101, 25}},
        {"by the UI scale", kUIScaled, {10, 10, 33, 20}, true, {0, 0, 201, 100}, {15, 15, 50, 30}},
        {"by half the desktop scale", kDesktopScaled, {10, 11, 100, 50}, false, {0, 0, 201, 100}, {5, 6, 50, 25}},
        {"truncated toward zero", kRelative, {-0.009, 0.0, 0.5, 0.5}, false, {0, 0, 100, 100}, {0, 0, 50, 50}},
        {"not placed", kNotPlaced, {0.5, 0.5, 0.5, 0.5}, false, {0, 0, 100, 100}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        VelmoraContext context;
        context.mUIScale = 1.5f;
        SmartComponent parent("parent");
        if (c.mWithContext)
            parent.SetContext(&context);
        SmartComponent* child = AddChild(parent, "child", {1, 2, 3, 4});
        child->SetPlacementMode(c.mMode);
        ChildEntry& entry = parent.GetChildEntries().front();
        entry.mRelative = c.mRecord;
        entry.mUnscaled = c.mRecord;
        parent.setBounds(c.mParent);
        parent.LayoutChildren();
        EXPECT_EQ(child->getBounds(), c.mExpected);
    }
}

TEST(SmartComponentLayout, EveryRunEmitsHeightThenWidth)
{
    SmartComponent component("c");
    component.setSize(30, 20);
    SignalRecorder recorder;
    recorder.Connect(component, "WidthChanged");
    recorder.Connect(component, "HeightChanged");
    component.LayoutChildren();
    component.LayoutChildren();
    EXPECT_EQ(recorder.mSeen,
              (std::vector<std::string>{"HeightChanged 20", "WidthChanged 30", "HeightChanged 20", "WidthChanged 30"}));
}

TEST(SmartComponentLayout, PaintingAreaRotationAndRelativeRecords)
{
    SmartComponent component("c");
    component.setBounds(10, 20, 100, 50);
    EXPECT_EQ(component.GetPaintBounds(), juce::Rectangle<int>(10, 20, 100, 50));
    component.SetPaintingExtension({-0.1, -0.1, 1.2, 1.2});
    EXPECT_EQ(component.GetPaintBounds(), juce::Rectangle<int>(0, 15, 120, 60));
    component.SetPaintingExtension({-0.1, -0.1, 0.0, 1.2});
    EXPECT_EQ(component.GetPaintBounds(), juce::Rectangle<int>(10, 20, 100, 50));

    component.SetRotation(0.0f);
    EXPECT_TRUE(component.getTransform().isIdentity());
    component.setBounds(0, 0, 101, 50);
    component.SetRotation(90.0f);
    const juce::Point<float> centre = juce::Point<float>(50.0f, 25.0f).transformedBy(component.getTransform());
    EXPECT_NEAR(centre.x, 50.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 25.0f, 1e-3f);

    // A child moved by a widget keeps its new place through the parent's next layout.
    SmartComponent parent("parent");
    parent.setSize(200, 100);
    parent.UpdateDrawableBounds();
    SmartComponent* child = AddChild(parent, "child", {0, 0, 20, 10});
    child->setBounds(50, 25, 40, 20);
    child->UpdateRelativePosition();
    parent.setSize(400, 200);
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(100, 50, 80, 40));
}

TEST(SmartComponentPainting, AnOwnSavedImageIsPaintedUnderAnAncestorsAndALivePaintReleasesIt)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "a saved image needs a display";
    const juce::Colour red(0xFFFF0000u);
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 20, 10);
    SmartComponent* child = AddChild(parent, "child", {0, 0, 20, 10});
    child->SetBackgroundColour(red);
    child->SetPaintFromSavedImage(true, true);
    child->RefreshSavedImages();
    ASSERT_TRUE(child->GetSavedImage().isValid());
    child->SetBackgroundColour(juce::Colour(0xFF0000FFu));

    const auto paintChild = [&]
    {
        juce::Image canvas(juce::Image::ARGB, 20, 10, true);
        juce::Graphics graphics(canvas);
        child->paint(graphics);
        return canvas.getPixelAt(10, 5);
    };
    parent.SetPaintFromSavedImage(true, false);
    EXPECT_EQ(paintChild(), red);
    parent.SetPaintFromSavedImage(false, false);
    child->SetPaintFromSavedImage(false, true);
    EXPECT_EQ(paintChild(), juce::Colour(0xFF0000FFu));
    EXPECT_FALSE(child->GetSavedImage().isValid());
}

// Tree and listeners.

TEST(SmartComponentTree, SearchesLogOnceAndRequiredChildrenThrow)
{
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    SmartComponent root("root");
    SmartComponent* middle = AddChild(root, "middle");
    SmartComponent* deep = AddChild(*middle, "deep");
    AddChild(*deep, "deepest");
    log.Clear();

    EXPECT_NE(root.GetChild("deepest"), nullptr);
    EXPECT_TRUE(log.Messages().empty());

    EXPECT_EQ(root.GetChild("x"), nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Child x not found for component root - recursive search : 1");
    EXPECT_EQ(root.GetChild("deepest", false), nullptr);
    EXPECT_EQ(log.Messages().back(), "Child deepest not found for component root - recursive search : 0");

    try
    {
        root.GetRequiredChild("x", true);
        FAIL() << "no exception";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "[SmartComponent] Mandatory child x not found");
        EXPECT_EQ(inError.GetLocation(), "GetRequiredChild");
    }
    EXPECT_THROW(
        {
            try
            {
                root.GetRequiredChild("x", true, "the knob is missing");
            }
            catch (const CException& inError)
            {
                EXPECT_EQ(inError.GetText(), "the knob is missing");
                throw;
            }
        },
        CException);
}

TEST(SmartComponentTree, DuplicateNamesTakeAndDelete)
{
    Testing::LogCapture log;
    auto root = std::make_unique<SmartComponent>("root");
    SmartComponent* first = AddChild(*root, "same");
    SmartComponent* second = AddChild(*root, "same");
    SmartComponent* nested = AddChild(*second, "nested");
    EXPECT_EQ(root->GetChild("same"), first);
    EXPECT_EQ(root->GetLastAddedChildName(), "same");

    std::unique_ptr<SmartComponent> taken = root->TakeChildEntry("same");
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(root->GetChild("same"), second);
    root->removeChildComponent(first);

    // Taken out of a nested owner: gone from its entries and its toolkit children, and it survives
    // the tree it came from.
    std::unique_ptr<SmartComponent> nestedTaken = root->TakeChild("nested", true);
    ASSERT_EQ(nestedTaken.get(), nested);
    EXPECT_TRUE(second->GetChildEntries().empty());
    EXPECT_EQ(second->getNumChildComponents(), 0);
    EXPECT_EQ(nestedTaken->getParentComponent(), nullptr);
    root.reset();
    EXPECT_EQ(nestedTaken->getName(), "nested");
}

// A given child dies with its parent, or with whoever takes it back; a lent one outlives both
// (a double delete would stop the sanitized run here).
TEST(SmartComponentTree, GivenChildrenAreOwnedTakenOnesHandedBackLentOnesKept)
{
    struct Counted : SmartComponent
    {
        Counted(const std::string& inName, int& ioGone) : SmartComponent(inName), mGone(ioGone) {}
        ~Counted() override { ++mGone; }
        int& mGone;
    };
    int gone = 0;
    SmartComponent lent("lent");
    std::unique_ptr<SmartComponent> taken;
    {
        SmartComponent parent("parent");
        parent.setSize(200, 100);
        auto given = std::make_unique<Counted>("given", gone);
        given->setBounds(50, 25, 50, 50);
        Counted* const raw = given.get();
        Counted* const added = parent.AddSmartChild(std::move(given));
        EXPECT_EQ(added, raw);
        EXPECT_EQ(given, nullptr);
        EXPECT_EQ(parent.GetChild("given", false), raw);
        ASSERT_EQ(parent.GetChildEntries().size(), 1u);
        EXPECT_DOUBLE_EQ(parent.GetChildEntries()[0].mRelative.x, 0.25);
        EXPECT_DOUBLE_EQ(parent.GetChildEntries()[0].mUnscaled.w, 50.0);

        parent.AddSmartChild(std::make_unique<Counted>("kept", gone));
        taken = parent.TakeChildEntry("kept");
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(parent.GetChild("kept", false), nullptr);

        parent.LendSmartChild(lent);
        EXPECT_EQ(parent.GetChild("lent", false), &lent);
        EXPECT_EQ(parent.GetLastAddedChildName(), "lent");
        parent.RemoveChildEntry(&lent);
        EXPECT_EQ(gone, 0);
    }
    EXPECT_EQ(gone, 1) << "the given child goes with its parent";
    taken.reset();
    EXPECT_EQ(gone, 2) << "the taken one with its new owner";
    EXPECT_EQ(lent.getName(), "lent");
}

// A flex box follows the children it is given, whatever their type.
TEST(SmartComponentTree, AFlexBoxListensToTheChildrenItIsGiven)
{
    Flex flex("flex");
    flex.setSize(100, 100);
    SmartComponent* child = flex.AddSmartChild(std::make_unique<SmartComponent>("child"));
    EXPECT_TRUE(child->GetListeners().contains(&flex));
    SmartComponent member("member");
    flex.LendSmartChild(member);
    EXPECT_TRUE(member.GetListeners().contains(&flex));
    flex.RemoveChildEntry(&member);
    EXPECT_FALSE(member.GetListeners().contains(&flex));
}

TEST(SmartComponentTree, ListenersAndComponentsUnhookWhicheverGoesFirst)
{
    auto component = std::make_unique<SmartComponent>("c");
    Listener a("a");
    Listener b("b");
    component->AddListener(&a);
    component->AddListener(&a);
    component->AddListener(&b);
    EXPECT_EQ(component->GetListeners().size(), 2u);
    SmartComponent* address = component.get();
    component.reset();
    EXPECT_EQ(a.mDeleted, std::vector<SmartComponent*>{address});
    EXPECT_EQ(b.mDeleted, std::vector<SmartComponent*>{address});
    EXPECT_TRUE(a.GetListenedComponents().empty());
    EXPECT_TRUE(b.GetListenedComponents().empty());

    SmartComponent first("first");
    SmartComponent second("second");
    {
        Listener transient("transient");
        first.AddListener(&transient);
        second.AddListener(&transient);
    }
    EXPECT_TRUE(first.GetListeners().empty());
    EXPECT_TRUE(second.GetListeners().empty());
}

TEST(SmartComponentTree, AListenerRemovedDuringANotificationIsNotCalled)
{
    SmartComponent component("c");
    struct Remover : Listener
    {
        using Listener::Listener;
        bool onSmartComponentVisibilityChangeRequested(SmartComponent* inComponent, bool inWanted) override
        {
            if (mOther != nullptr)
                inComponent->RemoveListener(mOther);
            return Listener::onSmartComponentVisibilityChangeRequested(inComponent, inWanted);
        }
        Listener* mOther = nullptr;
    };
    auto remover = std::make_unique<Remover>("remover");
    auto other = std::make_unique<Remover>("other");
    remover->mOther = other.get();
    other->mOther = remover.get();
    component.AddListener(remover.get());
    component.AddListener(other.get());
    component.setVisible(false);
    EXPECT_EQ(remover->mRequests + other->mRequests, 1);
}

TEST(SmartComponentVisibility, ARefusedChangeStillEmitsTheSignals)
{
    SmartComponent component("c");
    component.setVisible(true);
    Listener refusing("refusing", false);
    Listener allowing("allowing");
    component.AddListener(&refusing);
    component.AddListener(&allowing);
    SignalRecorder recorder;
    for (const char* name : {"VisibilityChanged", "IsNotVisible", "SwitchToNotVisible", "IsVisible", "IsShown"})
        recorder.Connect(component, name);

    component.setVisible(false);
    EXPECT_TRUE(component.isVisible());
    EXPECT_FALSE(component.GetWantedVisible());
    EXPECT_EQ(allowing.mRequests, 1);
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"VisibilityChanged 0", "IsNotVisible", "SwitchToNotVisible"}));

    component.RemoveListener(&refusing);
    recorder.mSeen.clear();
    component.setVisible(false);
    EXPECT_FALSE(component.isVisible());
    EXPECT_EQ(recorder.mSeen,
              (std::vector<std::string>{"IsShown 0", "VisibilityChanged 0", "IsNotVisible", "SwitchToNotVisible"}));

    component.ShowIfPositive(0);
    EXPECT_FALSE(component.isVisible());
    component.HideIfPositive(0);
    EXPECT_TRUE(component.isVisible());
}

TEST(SmartComponentVisibility, AlphaIsRoundedClampedAndPassedDown)
{
    SmartComponent parent("parent");
    SmartComponent* child = AddChild(parent, "child");
    parent.SetAlpha(false, 0.5f);
    EXPECT_EQ(juce::roundToInt(parent.getAlpha() * 255.0f), 128);
    EXPECT_FLOAT_EQ(child->getAlpha(), 1.0f);
    parent.SetAlpha(true, 0.2f);
    parent.SetAlpha(true, 1.2f);
    EXPECT_FLOAT_EQ(parent.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(child->getAlpha(), 1.0f);
}

// Signals and slots.

TEST(SmartComponentNames, StandardSignalsHaveTheirKindsAndAreMadeOnce)
{
    SmartComponent component("c");
    EXPECT_EQ(component.GetIntSignal(StandardSignal::MouseClick), nullptr);
    EXPECT_EQ(component.GetSignalType("MouseClick"), e_void_int);
    EXPECT_EQ(component.GetSignalType("MouseDownVoid"), e_void_void);
    EXPECT_EQ(component.GetSignalType("MouseDown"), e_void_string);
    EXPECT_NE(component.GetIntSignal(StandardSignal::MouseClick), nullptr);
    SignalInfo info;
    EXPECT_FALSE(component.GetSignal("mouseclick", info));

    // A second registration keeps the object that connections already hold.
    SignalRecorder recorder;
    recorder.Connect(component, "TextChanged");
    auto* first = component.GetStringSignal(StandardSignal::TextChanged);
    EXPECT_TRUE(component.RegisterSignalImpl("TextChanged"));
    EXPECT_EQ(component.GetStringSignal(StandardSignal::TextChanged), first);
    component.SetText("hello");
    component.SetText("hello");
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"TextChanged hello"});
}

TEST(SmartComponentNames, MouseSignalsInOrder)
{
    SmartComponent component("knob");
    SignalRecorder recorder;
    for (const char* name : {"MouseDown", "MouseDownVoid", "MouseClick", "MouseUpVoid", "MouseHover"})
        recorder.Connect(component, name);
    SlotOf<void()>(component, "SimulateMouseClick")();
    SlotOf<void(int)>(component, "SimulateMouseHover")(1);
    EXPECT_TRUE(component.IsHovered());
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"MouseDown knob", "MouseDownVoid", "MouseClick 1",
                                                        "MouseUpVoid", "MouseClick 0", "MouseHover 1"}));
}

TEST(SmartComponentNames, AttributeNamesFromSlotNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"BgImageMarginX", "bg-image-margin-x"},
        {"TextDisableColor", "text-disable-color"},
        {"HoverBGImage", "hover-bg-image"},
        {"URL", "url"},
        {"FlexMarginLeft", "flex-margin-left"},
        {"x", "x"},
        {"X", "x"},
    };
    for (const auto& [camel, expected] : cases)
        EXPECT_EQ(AttributeNameFromCamelCase(camel), expected) << camel;
}

TEST(SmartComponentNames, PerAttributeSlots)
{
    Testing::LogCapture log;
    SmartComponent component("c");
    EXPECT_EQ(component.GetSlotType("SetBgImageMarginX"), e_void_double);
    EXPECT_EQ(component.GetSlotType("SetX"), e_void_int);
    EXPECT_EQ(component.GetSlotType("Setx"), e_void_int);
    EXPECT_EQ(component.GetSlotType("SetHoverColor"), e_void_string);

    log.Clear();
    EXPECT_FALSE(component.RegisterSlotImpl("SetFoo"));
    EXPECT_TRUE(log.Contains("Slot SetFoo: attribute 'foo' not found in component 'c'"));
    log.Clear();
    EXPECT_FALSE(component.RegisterSlotImpl("Set"));
    EXPECT_FALSE(component.RegisterSlotImpl("ActivateComponentFX_0"));
    EXPECT_FALSE(component.RegisterSlotImpl("ActivateComponentFX_1"));
    EXPECT_TRUE(log.Messages().empty());

    SlotOf<void(int)>(component, "SetX")(12);
    SlotOf<void(double)>(component, "SetBgImageMarginX")(2.5);
    EXPECT_EQ(component.getX(), 12);
    EXPECT_EQ(AttributeCast<float>(component.GetAttributesMap().GetAttribute("bg-image-margin-x").mGetter(component)),
              2.5f);
}

TEST(SmartComponentNames, ColourTextsOfTheSlots)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"ff0000", 0x00FF0000u},
        {"#ff0000", 0x00FFFFFFu},
        {"0xFFFF0000", 0xFFFF0000u},
        {"  80112233", 0x80112233u},
        {"", 0x00FFFFFFu},
        {"zz", 0x00FFFFFFu},
        // std::stoul takes a sign and negates in its own arithmetic: -1 is all ones.
        {"-1", 0xFFFFFFFFu},
        // The reading stops at the first character that is no hexadecimal digit; a wider value keeps
        // its low 32 bits, one beyond 64 bits is no colour.
        {"ff0000zz", 0x00FF0000u},
        {"0xFF112233;", 0xFF112233u},
        {"1FF112233", 0xFF112233u},
        {"FFFFFFFFFFFFFFFFF", 0x00FFFFFFu},
    };
    for (const auto& [text, argb] : cases)
    {
        SmartComponent component("c");
        SlotOf<void(const std::string&)>(component, "SetTextColor")(text);
        EXPECT_EQ(component.GetTextColour().getARGB(), argb) << text;
    }
}

TEST(SmartComponentNames, SetAttributeSlotsLogWhatTheyCannotSet)
{
    Testing::LogCapture log;
    SmartComponent component("c");
    component.setBounds(1, 2, 3, 4);
    SlotOf<void(const std::string&, int)>(component, "SetAttributeInt")("no-such-attribute", 1);
    EXPECT_TRUE(log.Contains("Slot SetAttributeInt: attribute 'no-such-attribute' not found in component c"));

    // A conversion failure goes to the slot's caller, the slot's guard, which logs it once: it is not
    // thrown through the toolkit's callback.
    log.Clear();
    EXPECT_NO_THROW(SlotOf<void(const std::string&, const std::string&)>(component, "SetAttributeStr")("x", "10"));
    EXPECT_NO_THROW(SlotOf<void(const std::string&, const std::string&)>(component, "SetAttributeStr")("x", "10"));
    EXPECT_EQ(component.getX(), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("error"), std::string::npos);
    EXPECT_NE(log.Lines()[0].find("c: slot SetAttributeStr failed: "), std::string::npos) << log.Lines()[0];

    SlotOf<void(const std::string&, int)>(component, "SetAttributeInt")("w", 30);
    SlotOf<void(const std::string&, const std::string&)>(component, "SetAttributeColor")("text-disable-color",
                                                                                         "0xFF00FF00");
    SlotOf<void(const std::string&, double)>(component, "SetAttributeDouble")("bg-image-margin-y", 1.5);
    EXPECT_EQ(component.getWidth(), 30);
    EXPECT_EQ(component.GetDisableDrawable().GetTextColour(), juce::Colour(0xFF00FF00u));
}

TEST(SmartComponentNames, VisibilityEnablementAndMouseSlots)
{
    SmartComponent component("c");
    component.setVisible(true);
    SlotOf<void()>(component, "OpenOrCloseVoid")();
    SlotOf<void()>(component, "OpenOrCloseVoid")();
    EXPECT_TRUE(component.isVisible());
    SlotOf<void(const std::string&)>(component, "CloseComponent")("ignored");
    EXPECT_FALSE(component.isVisible());
    SlotOf<void(int)>(component, "CloseOrOpen")(0);
    EXPECT_TRUE(component.isVisible());

    SlotOf<void(int)>(component, "SetAlpha")(300);
    EXPECT_FLOAT_EQ(component.getAlpha(), 1.0f);
    SlotOf<void(int)>(component, "SetAlpha")(-4);
    EXPECT_FLOAT_EQ(component.getAlpha(), 0.0f);

    bool self = true;
    bool children = false;
    SlotOf<void(int)>(component, "SetNotInterceptMouseClickAllowClickOnChildren")(-1);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    SlotOf<void(int)>(component, "SetInterceptMouseClick")(-1);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);

    SlotOf<void(int)>(component, "SetDisabled")(1);
    EXPECT_FALSE(component.isEnabled());
    SlotOf<void()>(component, "SetEnabledVoid")();
    EXPECT_TRUE(component.isEnabled());
}

// Attribute table.

TEST(SmartComponentAttributes, BehaviourOfTheTable)
{
    SmartComponent parent("parent");
    SmartComponent* component = AddChild(parent, "c", {1, 2, 3, 4});
    const auto& map = component->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "smartcomponent");
    const auto set = [&](const char* inName, AttributeValue inValue)
    { map.GetAttribute(inName).mSetter(*component, inValue); };
    const auto get = [&](const char* inName) { return map.GetAttribute(inName).mGetter(*component); };

    set("hover-color", juce::Colour(0xFF102030u));
    EXPECT_TRUE(component->RepaintsOnMouseActivity());
    EXPECT_EQ(AttributeCast<juce::Colour>(get("hover-color")), juce::Colour(0xFF102030u));
    component->SetBackgroundColour(juce::Colour(0xFF0000FFu));
    set("hover-color", juce::Colour(0x00FFFFFFu));
    EXPECT_FALSE(component->RepaintsOnMouseActivity());
    EXPECT_EQ(AttributeCast<juce::Colour>(get("hover-color")), juce::Colour(0xFF0000FFu));

    component->SetPlacementMode(kUIScaled);
    set("using-scale", false);
    EXPECT_EQ(component->GetPlacementMode(), kUIScaled);
    set("is-resizing", false);
    EXPECT_EQ(component->GetPlacementMode(), kNotPlaced);
    set("using-desktop-scale", true);
    EXPECT_TRUE(component->IsScaledByDesktopScale());

    set("fit-height-to-text", true);
    set("fit-width-to-text", true);
    EXPECT_TRUE(component->IsFitWidthToText());
    EXPECT_FALSE(component->IsFitHeightToText());

    set("hide", true);
    EXPECT_FALSE(component->isVisible());
    set("hide", false);
    EXPECT_TRUE(component->isVisible());

    parent.setEnabled(false);
    EXPECT_TRUE(AttributeCast<bool>(get("disable")));
    parent.setEnabled(true);

    set("allow-click-on-children", true);
    set("intercept-mouse", false);
    EXPECT_TRUE(AttributeCast<bool>(get("allow-click-on-children")));
    EXPECT_FALSE(AttributeCast<bool>(get("intercept-mouse")));

    set("x", 10);
    set("w", 20);
    EXPECT_EQ(component->getBounds(), juce::Rectangle<int>(10, 2, 20, 4));

    set("title", std::string("renamed"));
    EXPECT_EQ(component->getName(), "renamed");
    EXPECT_EQ(component->GetTitle(), "renamed");

    set("hover-text-color", juce::Colour(0xFF445566u));
    EXPECT_EQ(component->GetHoverDrawable().GetTextColour(), juce::Colour(0xFF445566u));
}

namespace {

// Records the areas repainted through a visible component that has no peer.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(std::vector<juce::Rectangle<int>>& ioAreas) : mAreas(ioAreas) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate(const juce::Rectangle<int>& inArea) override
    {
        mAreas.push_back(inArea);
        return false;
    }
    void releaseResources() override {}

private:
    std::vector<juce::Rectangle<int>>& mAreas;
};

// A visible parent of 200 x 100 whose repaints are recorded, and its child at (10, 20), 100 x 50.
struct RecordedChild
{
    RecordedChild()
    {
        parent.setBounds(0, 0, 200, 100);
        parent.setVisible(true);
        parent.setCachedComponentImage(new RepaintRecorder(areas));
        child = AddChild(parent, "c", {10, 20, 100, 50});
    }
    std::vector<juce::Rectangle<int>> areas;
    SmartComponent parent{"parent"};
    SmartComponent* child = nullptr;
};

} // namespace

TEST(SmartComponentAttributes, AMemberAttributeRepaintsTheWholePaintingAreaOnlyWhenItChanges)
{
    RecordedChild recorded;
    std::vector<juce::Rectangle<int>>& areas = recorded.areas;
    SmartComponent* component = recorded.child;
    // Painted beyond its bounds, as an effect does.
    component->SetPaintingExtension({-0.1, -0.1, 1.2, 1.2});
    const auto& setter = component->GetAttributesMap().GetAttribute("bg-image-margin-x").mSetter;

    areas.clear();
    setter(*component, 3.0);
    EXPECT_EQ(areas, std::vector<juce::Rectangle<int>>{component->GetPaintBounds()});
    areas.clear();
    setter(*component, 3.0);
    EXPECT_TRUE(areas.empty());
}

// A drawable's rectangle is rounded outward; an edge beyond the int range, or not a number, opens
// the rectangle on its side, so the drawable repaints up to the painting area's edge.
TEST(SmartComponentPainting, ADrawableRepaintsItsRectangleRoundedOutwardWithinThePaintingArea)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* mWhat;
        juce::Rectangle<float> mDrawable;
        std::vector<juce::Rectangle<int>> mRepainted; // in the parent's coordinates
    } cases[] = {
        {"rounded outward", {2.5f, 3.5f, 4.0f, 4.0f}, {{12, 23, 5, 5}}},
        {"left and right beyond the range", {3e9f, 5.0f, 10.0f, 10.0f}, {{10, 25, 100, 10}}},
        {"a right that is not a number", {50.0f, 5.0f, nan, 10.0f}, {{60, 25, 50, 10}}},
        {"left beyond the range below", {-3e9f, 5.0f, 4e9f, 10.0f}, {{10, 25, 100, 10}}},
        {"outside the painting area", {200.0f, 0.0f, 10.0f, 10.0f}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        RecordedChild recorded;
        SmartComponent* component = recorded.child;
        component->UpdateDrawableBounds();
        JuceVelmoraLib::IDrawable& text = component->GetNormalDrawable().GetTextPart();
        text.SetBounds(c.mDrawable);
        recorded.areas.clear();
        component->RepaintDrawable(text);
        EXPECT_EQ(recorded.areas, c.mRepainted);
    }
}

// Scaled as a whole rectangle: the right edge is (x + w) times the scale, rounded up.
TEST(SmartComponentLayout, ScaledBoundsRoundTheScaledEdgesOutward)
{
    VelmoraContext context;
    context.mUIScale = 1.1f;
    SmartComponent component("c");
    component.SetContext(&context);
    component.setBounds(1, 3, 9, 7);
    EXPECT_EQ(component.GetScaledBounds(), juce::Rectangle<int>::leftTopRightBottom(1, 3, 11, 11));
}

TEST(SmartComponentAttributes, ImageAttributesKeepNoImageAndRefuseEmptyPaths)
{
    SmartComponent component("c");
    EXPECT_TRUE(component.SetImageAttribute("bg-image", "NO_IMAGE", true));
    EXPECT_EQ(component.GetBackgroundImagePath(), "NO_IMAGE");
    EXPECT_FALSE(component.GetImage("bg-image").isValid());
    int width = 0;
    int height = 0;
    EXPECT_FALSE(component.GetImageSize("bg-image", width, height));
    EXPECT_FALSE(component.SetImageAttribute("bg-image", "", true));
    EXPECT_EQ(component.GetBackgroundImagePath(), "NO_IMAGE");
    EXPECT_EQ(AttributeCast<std::string>(component.GetAttributesMap().GetAttribute("bg-image").mGetter(component)),
              "NO_IMAGE");
}

TEST(SmartComponentText, FittingKeepsTheParentsRecordInStep)
{
    SmartComponent parent("parent");
    parent.setSize(200, 100);
    parent.UpdateDrawableBounds();
    SmartComponent* child = AddChild(parent, "child", {10, 10, 20, 20});
    const auto& map = child->GetAttributesMap();
    map.GetAttribute("padding-for-fit-to-text").mSetter(*child, AttributeValue(int64_t{3}));
    child->SetFitWidthToText(true);
    child->SetText("abc");
    const int textWidth =
        static_cast<int>(std::ceil(child->GetTextPart().GetScaledFont().getStringWidthFloat(juce::String(" abc "))));
    EXPECT_EQ(child->getWidth(), textWidth + 6);
    // The parent's next layout keeps the fitted width.
    parent.LayoutChildren();
    EXPECT_EQ(child->getWidth(), textWidth + 6);
    EXPECT_EQ(child->getX(), 10);
}

TEST(SmartComponentText, MalformedUtf8NeverReachesTheToolkit)
{
    // A cut-off sequence: JUCE's copy of it would read past the text. It reaches the toolkit with a
    // mark (U+FFFD) in its place.
    const std::string mark = "\xEF\xBF\xBD";
    SmartComponent component("cut\xC3");
    EXPECT_EQ(component.getName().toStdString(), "cut" + mark);
    component.GetAttributesMap().GetAttribute("title").mSetter(component, AttributeValue(std::string("t\xE2\x82")));
    EXPECT_EQ(component.getName().toStdString(), "t" + mark);
    component.GetAttributesMap().GetAttribute("title").mSetter(component, AttributeValue(std::string("caf\xC3\xA9")));
    EXPECT_EQ(component.getName(), juce::String::fromUTF8("caf\xC3\xA9"));
    component.SetFitWidthToText(true);
    component.SetText("abc" + mark);
    const int repaired = component.getWidth();
    EXPECT_GT(repaired, 0);
    component.SetText("abc\xF0");
    EXPECT_EQ(component.getWidth(), repaired);
}
