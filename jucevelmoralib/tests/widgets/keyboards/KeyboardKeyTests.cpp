// Keys of the image keyboards: bound to one continuous parameter, on only while it is above 0.

#include "jucevelmoralib/src/widgets/keyboards/KeyboardKey.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

using namespace Velmora;
using JuceVelmoraLib::KeyboardKey;

TEST(KeyboardKeys, DiscreteParametersAreRefusedAndTheStateFollowsTheParameter)
{
    Testing::FakeParameterGenerator generator;
    generator.mParams[7].mItems = {"off", "on"};
    try
    {
        KeyboardKey key("K_60", 60, &generator, 7);
        FAIL() << "a discrete parameter was taken";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Do not use a discrete parameter for Keyboard keys - it makes the top part of "
                                     "the keys inactive due to a velocity < 0.5");
    }
    EXPECT_THROW(KeyboardKey("E_60", 60, &generator, 7, "EightPositionsKeyboard"), CException);

    generator.mParams[8].mValue = 0.0f;
    KeyboardKey key("K_61", 61, &generator, 8);
    EXPECT_EQ(key.GetNote(), 61u);
    EXPECT_TRUE(key.GetClickOnMouseDown()) << "the keyboard hears the press when the mouse goes down";
    generator.mParams[8].mValue = 0.5f;
    key.OnParamChanged(8);
    EXPECT_TRUE(key.IsToggled());
    generator.mParams[8].mValue = 0.0f;
    key.OnParamChanged(8);
    EXPECT_FALSE(key.IsToggled());
}
