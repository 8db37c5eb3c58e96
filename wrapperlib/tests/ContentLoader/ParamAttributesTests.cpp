// The attribute index of a "param" element: every known name is found by a hash of its text, and
// a name is found only when it is exactly a known one.

#include "VelmoraProcessor/ContentLoaderParamAttributes.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora::WrapperLib;

namespace {

std::string ElementWith(std::string_view inAttributeName, std::string_view inValue = "v")
{
    return "<param " + std::string(inAttributeName) + "=\"" + std::string(inValue) + "\"/>";
}

// The known attributes the element's index holds.
std::vector<ParamAttribute> Found(const std::string& inXml)
{
    const auto document = Velmora::xml_tools::ParseString(inXml);
    const ParamAttributes attributes(*document.GetFirstElement());
    std::vector<ParamAttribute> found;
    for (size_t k = 0; k < kParamAttributeCount; ++k)
        if (attributes.Has(static_cast<ParamAttribute>(k)))
            found.push_back(static_cast<ParamAttribute>(k));
    return found;
}

} // namespace

TEST(ParamAttributeIndex, FindsEveryKnownNameWithItsValue)
{
    for (size_t k = 0; k < kParamAttributeCount; ++k)
    {
        const auto attribute = static_cast<ParamAttribute>(k);
        SCOPED_TRACE(std::string(NameOf(attribute)));
        const std::string value = "value" + std::to_string(k);
        const auto document = Velmora::xml_tools::ParseString(ElementWith(NameOf(attribute), value));
        const ParamAttributes attributes(*document.GetFirstElement());
        ASSERT_EQ(attributes.Value(attribute), std::optional<std::string_view>(value));
        EXPECT_EQ(Found(ElementWith(NameOf(attribute))), std::vector<ParamAttribute>{attribute});
    }
}

TEST(ParamAttributeIndex, NamesThatOnlyResembleAKnownOneAreNotFound)
{
    for (size_t k = 0; k < kParamAttributeCount; ++k)
    {
        const std::string name(NameOf(static_cast<ParamAttribute>(k)));
        SCOPED_TRACE(name);
        std::vector<std::string> nearMisses = {name + "x", "x" + name, name.substr(1), name.substr(0, name.size() - 1)};
        for (const size_t position : {size_t{0}, name.size() / 2, name.size() - 1})
        {
            std::string changed = name;
            changed[position] = changed[position] == 'q' ? 'z' : 'q';
            nearMisses.push_back(changed);
        }
        std::string upper = name;
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        nearMisses.push_back(upper);
        for (const auto& miss : nearMisses)
        {
            // A near miss may be another known name ("mapping" and "mappable" are both known).
            bool known = false;
            for (const auto candidate : kParamAttributeNames)
                known = known || candidate == miss;
            if (!known)
                EXPECT_TRUE(Found(ElementWith(miss)).empty()) << miss;
        }
    }
    EXPECT_TRUE(Found("<param a=\"1\" ab=\"1\" abc=\"1\"/>").empty());
    EXPECT_TRUE(Found(ElementWith(std::string(60, 'n'))).empty());
}

TEST(ParamAttributeIndex, SetsTellWhetherAnElementHasAnyOfTheirAttributes)
{
    // The first and the last attribute sit in different words of the set.
    constexpr ParamAttributeSet kFirstAndLast{ParamAttribute::Name, ParamAttribute::TriggerTransition};
    constexpr ParamAttributeSet kMiddle{ParamAttribute::Unit, ParamAttribute::DataSize};
    struct Case
    {
        std::string mXml;
        bool mFirstAndLast;
        bool mMiddle;
    };
    const Case cases[] = {
        {"<param/>", false, false},
        {"<param name=\"a\"/>", true, false},
        {"<param trigger_transition=\"1\"/>", true, false},
        {"<param unit=\"Hz\" other=\"1\"/>", false, true},
        {"<param datasize=\"4\" name=\"a\"/>", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mXml);
        const auto document = Velmora::xml_tools::ParseString(c.mXml);
        const ParamAttributes attributes(*document.GetFirstElement());
        EXPECT_EQ(attributes.HasAny(kFirstAndLast), c.mFirstAndLast);
        EXPECT_EQ(attributes.HasAny(kMiddle), c.mMiddle);
    }
}
