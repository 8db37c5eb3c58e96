#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Velmora::CException;

TEST(CException, WhatIsTextThenParenthesisedLocation)
{
    const CException e("x", "basictools/xml_tools", 12);
    EXPECT_STREQ(e.what(), "x(basictools/xml_tools:12)");
    EXPECT_EQ(e.GetText(), "x");
    EXPECT_EQ(e.GetLocation(), "basictools/xml_tools");
    EXPECT_EQ(e.GetLine(), 12);
}

TEST(CException, OperationNameAsLocation)
{
    EXPECT_STREQ(CException("Component missing", "GetRequiredComponentAs", 167).what(),
                 "Component missing(GetRequiredComponentAs:167)");
}

TEST(CException, MacroLocatesTheRepositoryRelativeSourceWithoutExtension)
{
    int line = 0;
    try
    {
        line = __LINE__ + 1;
        VELMORA_THROW("boom");
    }
    catch (const std::exception& e) // caught as a standard exception too
    {
        EXPECT_EQ(std::string(e.what()), "boom(basictools/tests/CExceptionTests:" + std::to_string(line) + ")");
        return;
    }
    FAIL() << "nothing thrown";
}

TEST(CException, SourceLocationWithoutExtension)
{
    struct Case
    {
        std::string_view path, expected;
    };
    const Case cases[] = {
        {"basictools/xml_tools.cpp", "basictools/xml_tools"},
        {"jucevelmoralib/src/widgets/Keyboard.h", "jucevelmoralib/src/widgets/Keyboard"},
        {"a.b/file", "a.b/file"},
        {"noext", "noext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Velmora::SourceLocationWithoutExtension(c.path), c.expected) << c.path;
}
