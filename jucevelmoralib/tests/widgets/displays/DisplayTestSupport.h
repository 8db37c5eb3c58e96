#pragma once

// What the signal-display tests share: fake parameters in a build context, a widget made from an
// XML element as the builder makes it, and a stream parameter's block holding a record's address.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/displays/SignalDisplays.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include "wrapperlib/src/Params/FeedbackStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Velmora::Testing {

class DisplayFixture : public ::testing::Test
{
protected:
    // The widget of one element, sized, built as the builder builds it.
    template <class Widget> std::unique_ptr<Widget> Make(const std::string& inXml, int inWidth = 20, int inHeight = 100)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        const auto& node = *documents.back()->GetFirstElement();
        std::unique_ptr<DeclarativeUI::SmartComponent> widget =
            DeclarativeUI::CreateSignalDisplayWidget(node, xml_tools::NameOf(node), "M", shared);
        EXPECT_NE(widget, nullptr) << inXml;
        if (widget == nullptr)
            return nullptr;
        widget->setBounds(0, 0, inWidth, inHeight);
        widget->InitAfterBuild();
        auto* typed = dynamic_cast<Widget*>(widget.get());
        EXPECT_NE(typed, nullptr) << inXml;
        widget.release();
        return std::unique_ptr<Widget>(typed);
    }

    // The error text a build fails with; empty when it succeeds.
    std::string BuildError(const std::string& inXml) { return BuildFailure(inXml).first; }
    // The source the build's error names; empty when it succeeds or fails otherwise.
    std::string BuildErrorSource(const std::string& inXml) { return BuildFailure(inXml).second; }

    // The text and the source of the error a build fails with.
    std::pair<std::string, std::string> BuildFailure(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        const auto& node = *documents.back()->GetFirstElement();
        try
        {
            DeclarativeUI::CreateSignalDisplayWidget(node, xml_tools::NameOf(node), "M", shared);
        }
        catch (const CException& inError)
        {
            return {inError.GetText(), inError.GetLocation()};
        }
        catch (const std::exception& inError)
        {
            return {inError.what(), {}};
        }
        return {};
    }

    // A stream parameter (data, 8 bytes) pointing at the record.
    void SetStreamParam(uint32_t inId, const WrapperLib::FeedbackStream* inStream)
    {
        FakeParameter& param = generator.mParams[inId];
        param.mDataSize = 8;
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(inStream));
        param.mData.resize(8);
        std::memcpy(param.mData.data(), &address, 8);
    }

    FakeParameterGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
};

// A sine of the frequency at the rate, from phase 0.
inline std::vector<float> Sine(double inFrequency, double inRate, size_t inCount, float inAmplitude = 0.5f)
{
    std::vector<float> samples(inCount);
    for (size_t i = 0; i < inCount; ++i)
        samples[i] =
            inAmplitude * static_cast<float>(std::sin(2.0 * M_PI * inFrequency * static_cast<double>(i) / inRate));
    return samples;
}

// The slot lock between a stream's writer and a ring's replacer, as the audio path has it: the
// audio thread pushes only when it takes the lock at once, a replacement waits for it.
struct StreamSlotLock
{
    void Push(WrapperLib::FeedbackStream& ioStream, const std::vector<float>& inBlock)
    {
        if (mHeld.exchange(true, std::memory_order_acquire))
            return;
        ioStream.Push(inBlock.data(), inBlock.size());
        mHeld.store(false, std::memory_order_release);
    }
    void SetSampleRate(WrapperLib::FeedbackStream& ioStream, float inSampleRate)
    {
        while (mHeld.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
        ioStream.SetRate(inSampleRate);
        mHeld.store(false, std::memory_order_release);
    }

    std::atomic<bool> mHeld{false};
};

} // namespace Velmora::Testing
