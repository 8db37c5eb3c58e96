// Component effects: reading "fx1", "fx2", ... with their shadow attributes, copies, the cache,
// painting at the owner's scale, and the state colours.

#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using ::testing::HasSubstr;
using Testing::ThrownText;

namespace {

// A widget with a fixed outline, scale and hover state.
class FakeOwner : public juce::Component, public IComponentFXOwner
{
public:
    FakeOwner()
    {
        setBounds(10, 20, 40, 30);
        mOutline.mArea = {0.0f, 0.0f, 40.0f, 30.0f};
    }

    juce::Component& GetFXComponent() override { return *this; }
    DrawableShape GetOutline() const override { return mOutline; }
    DrawableShape GetInnerOutline() const override
    {
        DrawableShape inner = mOutline;
        inner.mArea = mOutline.mArea.reduced(4.0f);
        return inner;
    }
    float GetScale() const override { return mScale; }
    bool IsHovered() const override { return mHovered; }

    DrawableShape mOutline;
    float mScale = 1.0f;
    bool mHovered = false;
};

class ComponentFXTest : public ::testing::Test
{
protected:
    std::unique_ptr<ComponentFXStack> Read(const std::string& inAttributes)
    {
        mDocument = xml_tools::ParseString("<component " + inAttributes + "/>");
        return ComponentFXStack::CreateFromXML(mOwner, mDocument.GetFirstElement(), nullptr, mShared);
    }

    // The effect painted once, uncached, over the owner's bounds.
    juce::Image Painted(IComponentFX& ioEffect)
    {
        juce::Image image(juce::Image::ARGB, 60, 50, true);
        juce::Graphics graphics(image);
        graphics.setOrigin(10, 10);
        ioEffect.Render(graphics, {-10, -10, 60, 50});
        return image;
    }

    static bool HasInk(const juce::Image& inImage)
    {
        for (int y = 0; y < inImage.getHeight(); ++y)
            for (int x = 0; x < inImage.getWidth(); ++x)
                if (inImage.getPixelAt(x, y).getAlpha() != 0)
                    return true;
        return false;
    }

    xml_tools::XmlDocumentHolder mDocument;
    DeclarativeUI::BasicShared mShared;
    FakeOwner mOwner;
};

} // namespace

TEST_F(ComponentFXTest, ReadsTheNumberedEffectsUpToTheFirstGap)
{
    EXPECT_EQ(Read(R"(fx2="drop-shadow")"), nullptr);
    EXPECT_EQ(Read(R"(fx1="")"), nullptr);

    const auto stack = Read(R"(fx1="drop-shadow" fx3="inner-shadow")");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetEffects().size(), 1u);
    EXPECT_EQ(stack->GetEffects()[0]->GetTypeName(), "drop-shadow");

    EXPECT_EQ(ThrownText([&] { Read(R"(fx1="drop-shadow" fx2="glow")"); }),
              "[ComponentFXStack] Unknown fx type : glow");
}

TEST_F(ComponentFXTest, EachTypeReadsItsOwnAttributes)
{
    mShared.GetDoubleConstants().emplace("R", 5.0);
    const auto stack =
        Read(R"(fx1="drop-shadow" fx1-drop-shadow="false" fx1-drop-shadow-color="80FF0000")"
             R"( fx1-drop-shadow-radius="R*2" fx1-drop-shadow-offset="1+2, -4")"
             R"( fx1-drop-shadow-allow-approximation="0" fx1-use-cache="0")"
             R"( fx2="inner-shadow" fx2-inner-shadow-over-children="1" fx2-on="false")"
             R"( fx2-inner-shadow-radius="3")"
             R"( fx3="dual-inner-shadow" fx3-dual-inner-shadow-radius="2" fx3-dual-inner-shadow-offset="1,1")"
             R"( fx3-dual-inner-shadow-color="FF00FF00")");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetEffects().size(), 3u);

    const auto& drop = dynamic_cast<const ComponentDropShadow&>(*stack->GetEffects()[0]);
    // Declared effects are enabled whatever "shadow" says.
    EXPECT_TRUE(drop.mShadow.mEnabled);
    EXPECT_FALSE(drop.mShadow.mInner);
    EXPECT_EQ(drop.mShadow.mColour.getARGB(), 0x80FF0000u);
    EXPECT_EQ(drop.mShadow.mRadius, 10.0f);
    EXPECT_EQ(drop.mShadow.mOffset, juce::Point<int>(3, -4));
    EXPECT_FALSE(drop.mAllowApproximation);
    EXPECT_EQ(drop.GetLayer(), 0);
    EXPECT_FALSE(drop.UsesCache());
    EXPECT_TRUE(drop.IsOn());

    const auto& inner = dynamic_cast<const ComponentInnerShadow&>(*stack->GetEffects()[1]);
    EXPECT_TRUE(inner.mShadow.mInner);
    EXPECT_EQ(inner.mShadow.mColour.getARGB(), 0xFF000000u);
    EXPECT_EQ(inner.GetLayer(), 2);
    EXPECT_FALSE(inner.IsOn());
    EXPECT_TRUE(inner.UsesCache());
    EXPECT_TRUE(inner.mAllowApproximation);

    const auto& dual = dynamic_cast<const ComponentDualInnerShadow&>(*stack->GetEffects()[2]);
    EXPECT_EQ(dual.GetLayer(), 1);
    EXPECT_TRUE(dual.mOuterEdge.mInner);
    EXPECT_FALSE(dual.mInnerEdge.mInner);
    EXPECT_EQ(dual.mInnerEdge.mColour.getARGB(), 0xFF00FF00u);
    EXPECT_EQ(dual.mInnerEdge.mRadius, 2.0f);
    EXPECT_EQ(dual.mInnerEdge.mOffset, juce::Point<int>(1, 1));
}

TEST_F(ComponentFXTest, ShadowOffsets)
{
    struct Case
    {
        const char* mOffset;
        juce::Point<int> mExpected;
        const char* mError;
    };
    for (const Case c :
         {Case{"", {0, 0}, nullptr}, Case{"7,8", {7, 8}, nullptr}, Case{"2.9,-2.9", {2, -2}, nullptr},
          Case{"5", {}, "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"5\"."},
          Case{"1,2,3", {}, "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"1,2,3\"."},
          Case{"BIG*10,1", {}, "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"BIG*10,1\"."}})
    {
        SCOPED_TRACE(c.mOffset);
        mShared.GetDoubleConstants().insert_or_assign("BIG", 1e308);
        const auto document = xml_tools::ParseString(std::string("<c s-shadow-offset=\"") + c.mOffset + "\"/>");
        ShadowEffect shadow;
        const auto read = [&]
        { ShadowEffect::InitFromXML(shadow, document.GetFirstElement(), nullptr, mShared, "s-"); };
        if (c.mError == nullptr)
        {
            read();
            EXPECT_EQ(shadow.mOffset, c.mExpected);
        }
        else
            EXPECT_EQ(ThrownText(read), c.mError);
    }
    const auto document = xml_tools::ParseString(R"(<c s-shadow-offset="x,1"/>)");
    ShadowEffect shadow;
    EXPECT_THAT(
        ThrownText([&] { ShadowEffect::InitFromXML(shadow, document.GetFirstElement(), nullptr, mShared, "s-"); }),
        HasSubstr("in expression"));
}

TEST_F(ComponentFXTest, CopiesKeepOrderLayersAndFlags)
{
    const auto stack = Read(R"(fx1="inner-shadow" fx1-inner-shadow-over-children="1" fx1-use-cache="0")"
                            R"( fx2="drop-shadow" fx2-drop-shadow-radius="4" fx2-on="0")"
                            R"( fx3="dual-inner-shadow" fx3-dual-inner-shadow-allow-approximation="0")");
    ASSERT_NE(stack, nullptr);
    FakeOwner target;
    stack->CopyTo(target);
    ASSERT_NE(target.GetFXStack(), nullptr);
    const auto& copies = target.GetFXStack()->GetEffects();
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < copies.size(); ++i)
    {
        const IComponentFX& source = *stack->GetEffects()[i];
        EXPECT_EQ(copies[i]->GetTypeName(), source.GetTypeName());
        EXPECT_EQ(copies[i]->GetLayer(), source.GetLayer());
        EXPECT_EQ(copies[i]->IsOn(), source.IsOn());
        EXPECT_EQ(copies[i]->UsesCache(), source.UsesCache());
        EXPECT_EQ(&copies[i]->GetOwner(), &target);
    }
    EXPECT_EQ(dynamic_cast<const ComponentDropShadow&>(*copies[1]).mShadow.mRadius, 4.0f);
    EXPECT_FALSE(dynamic_cast<const ComponentDualInnerShadow&>(*copies[2]).mAllowApproximation);

    // A second copy appends; a copy onto its own owner doubles the stack without running away.
    stack->CopyTo(target);
    EXPECT_EQ(copies.size(), 6u);
    mOwner.SetFXStack(Read(R"(fx1="drop-shadow")"));
    mOwner.GetFXStack()->CopyTo(mOwner);
    EXPECT_EQ(mOwner.GetFXStack()->GetEffects().size(), 2u);

    // Copying into an effect of another class is logged and changes nothing.
    Testing::LogCapture log;
    ComponentInnerShadow other(target);
    stack->GetEffects()[1]->CopyToImpl(other);
    EXPECT_TRUE(
        log.Contains("Trying to copy an ComponentDropShadow into a component FX that is not a ComponentDropShadow."));
}

TEST_F(ComponentFXTest, NoFx1KeepsTheStackSetBefore)
{
    mOwner.SetFXStack(Read(R"(fx1="drop-shadow")"));
    ComponentFXStack* before = mOwner.GetFXStack();
    mOwner.SetFXStack(Read(R"(fx2="drop-shadow")"));
    EXPECT_EQ(mOwner.GetFXStack(), before);
}

TEST_F(ComponentFXTest, PaintsOnlyWhatScalesToAPixelAndIsSwitchedOn)
{
    // Paths take the stack blur; rectangles and ellipses the gradients.
    for (const DrawableShape::Kind kind :
         {DrawableShape::Kind::Rectangle, DrawableShape::Kind::Ellipse, DrawableShape::Kind::Path})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        mOwner.mOutline.mKind = kind;
        mOwner.mOutline.mPath.clear();
        mOwner.mOutline.mPath.addRoundedRectangle(mOwner.mOutline.mArea, 6.0f);
        const auto stack =
            Read(R"(fx1="drop-shadow" fx1-drop-shadow="0" fx1-drop-shadow-radius="1.5" fx1-use-cache="0")");
        IComponentFX& effect = *stack->GetEffects()[0];
        mOwner.mScale = 1.0f;
        EXPECT_TRUE(HasInk(Painted(effect)));
        mOwner.mScale = 0.5f;
        EXPECT_FALSE(HasInk(Painted(effect)));
        mOwner.mScale = 1.0f;
        effect.SetOn(false);
        EXPECT_FALSE(HasInk(Painted(effect)));
    }
    const auto defaultRadius = Read(R"(fx1="inner-shadow" fx1-use-cache="0")");
    EXPECT_FALSE(HasInk(Painted(*defaultRadius->GetEffects()[0])));
    const auto transparent =
        Read(R"(fx1="inner-shadow" fx1-inner-shadow-radius="5" fx1-inner-shadow-color="00000000")");
    EXPECT_FALSE(HasInk(Painted(*transparent->GetEffects()[0])));
}

TEST_F(ComponentFXTest, AreasAndTheCache)
{
    mOwner.SetFXStack(Read(R"(fx1="drop-shadow" fx1-drop-shadow-radius="3" fx1-drop-shadow-offset="2,4")"
                           R"( fx2="inner-shadow" fx2-inner-shadow-radius="3")"));
    const auto& effects = mOwner.GetFXStack()->GetEffects();
    EXPECT_EQ(effects[0]->GetArea(), juce::Rectangle<int>(9, 21, 46, 36));
    EXPECT_EQ(effects[1]->GetArea(), mOwner.getBounds());
    mOwner.mScale = 2.0f;
    EXPECT_EQ(effects[0]->GetArea(), juce::Rectangle<int>(8, 22, 52, 42));
    EXPECT_EQ(mOwner.GetFXPaintBounds(), juce::Rectangle<int>(8, 20, 52, 44));
    mOwner.mScale = 1.0f;

    // Painted once into the cache, which moves and resizes drop.
    juce::Image image(juce::Image::ARGB, 60, 50, true);
    {
        juce::Graphics graphics(image);
        mOwner.RenderFX(graphics, 0, {-5, -5, 50, 40});
    }
    ASSERT_TRUE(effects[0]->GetCache().isValid());
    EXPECT_EQ(effects[0]->GetCache().getBounds(), juce::Rectangle<int>(0, 0, 50, 40));
    EXPECT_FALSE(effects[1]->GetCache().isValid());
    EXPECT_GT(image.getPixelAt(1, 33).getAlpha(), 0);
    mOwner.setTopLeftPosition(11, 20);
    EXPECT_FALSE(effects[0]->GetCache().isValid());
}

TEST_F(ComponentFXTest, StateColoursFollowTheOwner)
{
    StateColours none;
    EXPECT_EQ(none.GetColour(), juce::Colours::transparentBlack);

    const auto document = xml_tools::ParseString(R"(<c text-color="FF111111" hover-text-color="FF222222")"
                                                 R"( disable-text-color="FF333333"/>)");
    StateColours colours;
    colours.InitFromXML("text-color", document.GetFirstElement(), nullptr, mShared, &mOwner);
    juce::Component parent;
    parent.addChildComponent(mOwner);
    EXPECT_EQ(colours.GetColour().getARGB(), 0xFF111111u);
    mOwner.mHovered = true;
    EXPECT_EQ(colours.GetColour().getARGB(), 0xFF222222u);
    parent.setEnabled(false);
    EXPECT_EQ(colours.GetColour().getARGB(), 0xFF333333u);
    parent.removeChildComponent(&mOwner);

    StateColours plain;
    plain.mNormal = juce::Colour(0xFF444444u);
    const auto bare = xml_tools::ParseString("<c/>");
    plain.InitFromXML("text-color", bare.GetFirstElement(), nullptr, mShared, &mOwner);
    mOwner.setEnabled(false);
    EXPECT_EQ(plain.GetColour().getARGB(), 0xFF444444u);
}

namespace {

// A widget part with a drop shadow under the prefix "bar-drop-".
class ShadowHolder : public AttributesHolder
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap sMap = []
        {
            AttributesMap map("shadowholder");
            ShadowEffect::AddAttributesToMapImpl(map, &ShadowHolder::mDrop, "bar-drop-");
            return map;
        }();
        return sMap;
    }

    DropShadowEffect mDrop;
};

} // namespace

TEST(ShadowAttributes, TheFourNamesReadAndWriteTheMember)
{
    ShadowHolder holder;
    const AttributesMap& map = holder.GetAttributesMap();
    EXPECT_EQ(map.GetDefinitions().size(), 4u);
    map.GetAttribute("bar-drop-shadow").mSetter(holder, AttributeValue(true));
    map.GetAttribute("bar-drop-shadow-color").mSetter(holder, AttributeValue(juce::Colour(0x80102030u)));
    map.GetAttribute("bar-drop-shadow-radius").mSetter(holder, AttributeValue(2.5));
    map.GetAttribute("bar-drop-shadow-offset").mSetter(holder, AttributeValue("3,-2"));
    EXPECT_TRUE(holder.mDrop.mEnabled);
    EXPECT_EQ(holder.mDrop.mColour.getARGB(), 0x80102030u);
    EXPECT_EQ(holder.mDrop.mRadius, 2.5f);
    EXPECT_EQ(holder.mDrop.mOffset, juce::Point<int>(3, -2));
    EXPECT_EQ(AttributeCast<std::string>(map.GetAttribute("bar-drop-shadow-offset").mGetter(holder)), "3,-2");
    EXPECT_EQ(map.GetAttribute("bar-drop-shadow-radius").mType, AttributeType::Float);

    // An empty offset keeps the one there; a malformed one is refused.
    map.GetAttribute("bar-drop-shadow-offset").mSetter(holder, AttributeValue(""));
    EXPECT_EQ(holder.mDrop.mOffset, juce::Point<int>(3, -2));
    EXPECT_EQ(ThrownText([&] { map.GetAttribute("bar-drop-shadow-offset").mSetter(holder, AttributeValue("1")); }),
              "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"1\".");

    ShadowHolder copy;
    copy.CopyAttributesFrom(holder);
    EXPECT_EQ(copy.mDrop.mOffset, holder.mDrop.mOffset);
    EXPECT_EQ(copy.mDrop.mColour, holder.mDrop.mColour);
}
