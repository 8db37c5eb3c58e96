#pragma once

// What the time-axis and sample-widget tests share: fake parameters in a build context, widgets
// made from one element as the builder makes them, and signals recorded by name as text.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/waveform/WaveformWidgets.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Velmora::Testing {

// Every emission of the connected signals, as "Name(a,b)".
class EmissionLog
{
public:
    void Connect(DeclarativeUI::Signals& ioSource, const std::string& inName)
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(ioSource.GetSignal(inName, info)) << inName;
        using namespace DeclarativeUI;
        switch (info.type)
        {
        case e_void_void:
            boost::any_cast<boost::signals2::signal<void()>*>(info.value)->connect([this, inName] { Add(inName, {}); });
            break;
        case e_void_int:
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
                ->connect([this, inName](int inA) { Add(inName, {Text(inA)}); });
            break;
        case e_void_int_int:
            boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.value)
                ->connect(
                    [this, inName](int inA, int inB) {
                        Add(inName, {Text(inA), Text(inB)});
                    });
            break;
        case e_void_double:
            boost::any_cast<boost::signals2::signal<void(double)>*>(info.value)
                ->connect([this, inName](double inA) { Add(inName, {Text(inA)}); });
            break;
        case e_void_double_double:
            boost::any_cast<boost::signals2::signal<void(double, double)>*>(info.value)
                ->connect(
                    [this, inName](double inA, double inB) {
                        Add(inName, {Text(inA), Text(inB)});
                    });
            break;
        default:
            FAIL() << "unrecorded kind of " << inName;
        }
    }
    template <class T> static std::string Text(T inValue)
    {
        std::ostringstream text;
        text << inValue;
        return text.str();
    }
    void Add(const std::string& inName, const std::vector<std::string>& inArgs)
    {
        std::string call = inName + "(";
        for (size_t i = 0; i < inArgs.size(); ++i)
            call += (i == 0 ? "" : ",") + inArgs[i];
        mSeen.push_back(call + ")");
    }
    std::vector<std::string> mSeen;
};

class WaveformFixture : public ::testing::Test
{
protected:
    WaveformFixture()
    {
        PinTestFonts();
        mPreviousWarp =
            DeclarativeUI::SmartComponent::SetMouseWarp([](const juce::MouseEvent&, juce::Point<int>, bool) {});
    }
    ~WaveformFixture() override { DeclarativeUI::SmartComponent::SetMouseWarp(std::move(mPreviousWarp)); }

    // The widget of one element at that size, its common attributes applied, then built.
    template <class Widget> std::unique_ptr<Widget> Make(const std::string& inXml, int inWidth, int inHeight)
    {
        return BuildLikeTheBuilder<Widget>(
            inXml, inWidth, inHeight, shared, documents,
            [this](const auto& inNode, std::string_view inTag)
            { return DeclarativeUI::CreateWaveformWidget(inNode, inTag, "W", shared, nullptr); });
    }

    std::string BuildError(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        const auto& node = *documents.back()->GetFirstElement();
        try
        {
            DeclarativeUI::CreateWaveformWidget(node, xml_tools::NameOf(node), "W", shared, nullptr);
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

    FakeParameterGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    DeclarativeUI::SmartComponent::MouseWarp mPreviousWarp;
};

} // namespace Velmora::Testing
