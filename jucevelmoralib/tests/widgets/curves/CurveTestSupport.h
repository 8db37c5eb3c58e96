#pragma once

// What the curve editor tests share: widgets built from one element over fake parameters, a data
// parameter holding a curve, and the values written to a parameter.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/CurveEditors.h"

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

class CurveFixture : public ::testing::Test
{
protected:
    CurveFixture()
    {
        mPreviousWarp = DeclarativeUI::SmartComponent::SetMouseWarp(
            [this](const juce::MouseEvent&, juce::Point<int> inPosition, bool inUse) {
                warps.push_back({inPosition, inUse});
            });
    }
    ~CurveFixture() override { DeclarativeUI::SmartComponent::SetMouseWarp(std::move(mPreviousWarp)); }

    template <class Widget> std::unique_ptr<Widget> Make(const std::string& inXml, int inWidth, int inHeight)
    {
        return BuildLikeTheBuilder<Widget>(inXml, inWidth, inHeight, shared, documents,
                                           [this](const auto& inNode, std::string_view inTag)
                                           {
                                               bool children = true;
                                               return DeclarativeUI::CreateCurveEditorWidget(inNode, inTag, "E", shared,
                                                                                             children);
                                           });
    }

    // The widget's own creator: the one named after the widget where it has one.
    template <class Widget>
    std::unique_ptr<Widget> Create(const rapidxml::xml_node<>& inNode, const std::string& inName)
    {
        if constexpr (requires { &Widget::CreateParamEQ; })
            return Widget::CreateParamEQ(inNode, inName, shared);
        else if constexpr (requires { &Widget::CreateReverbScreen; })
            return Widget::CreateReverbScreen(inNode, inName, shared);
        else if constexpr (requires { &Widget::CreateDeprecatedParamEQ; })
            return Widget::CreateDeprecatedParamEQ(inNode, inName, shared);
        else if constexpr (requires { &Widget::CreateDeprecatedVelocityCurveEditor; })
            return Widget::CreateDeprecatedVelocityCurveEditor(inNode, inName, shared);
        else
            return Widget::Create(inNode, inName, shared);
    }

    // A widget made by its own creator, placed as the builder places it.
    template <class Widget>
    std::unique_ptr<Widget> MakeWith(const std::string& inXml, int inWidth, int inHeight,
                                     const std::string& inName = "E")
    {
        return BuildLikeTheBuilder<Widget>(
            inXml, inWidth, inHeight, shared, documents,
            [this, &inName](const auto& inNode, std::string_view) -> std::unique_ptr<DeclarativeUI::SmartComponent>
            { return Create<Widget>(inNode, inName); });
    }

    // The error text the widget's creator fails with; empty when it succeeds.
    template <class Widget> std::string CreateError(const std::string& inXml)
    {
        return ErrorOf([&](const auto& inNode) { Create<Widget>(inNode, "E"); }, inXml);
    }

    // The error text a build fails with; empty when it succeeds.
    std::string BuildError(const std::string& inXml)
    {
        return ErrorOf(
            [this](const auto& inNode)
            {
                bool children = true;
                DeclarativeUI::CreateCurveEditorWidget(inNode, xml_tools::NameOf(inNode), "E", shared, children);
            },
            inXml);
    }

    template <class Make> std::string ErrorOf(Make&& inMake, const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        try
        {
            inMake(*documents.back()->GetFirstElement());
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        catch (const std::exception& inError)
        {
            return inError.what();
        }
        return {};
    }

    // A data parameter holding the floats.
    void SetCurve(uint32_t inId, const std::vector<float>& inValues, const std::string& inName = "Curve")
    {
        FakeParameter& param = generator.mParams[inId];
        param.mName = inName;
        param.mDataSize = inValues.size() * sizeof(float);
        param.mData.resize(param.mDataSize);
        std::memcpy(param.mData.data(), inValues.data(), param.mDataSize);
    }
    std::vector<float> CurveOf(uint32_t inId) const
    {
        const auto& data = generator.mParams.at(inId).mData;
        std::vector<float> values(data.size() / sizeof(float));
        std::memcpy(values.data(), data.data(), values.size() * sizeof(float));
        return values;
    }

    // The values written to one parameter, in order.
    std::vector<float> WritesTo(uint32_t inId) const { return ValuesWrittenTo(generator, inId); }

    // "<multiple_params param="first" title="..."/>" for ids first..first+count-1 (no title when empty).
    static std::string ParamList(uint32_t inFirst, size_t inCount, const std::vector<std::string>& inTitles = {})
    {
        std::string xml;
        for (size_t i = 0; i < inCount; ++i)
        {
            xml += "<multiple_params param=\"" + std::to_string(inFirst + i) + "\"";
            if (i < inTitles.size())
                xml += " title=\"" + inTitles[i] + "\"";
            xml += "/>";
        }
        return xml;
    }

    FakeParameterGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    std::vector<RecordedWarp> warps;

private:
    DeclarativeUI::SmartComponent::MouseWarp mPreviousWarp;
};

} // namespace Velmora::Testing
