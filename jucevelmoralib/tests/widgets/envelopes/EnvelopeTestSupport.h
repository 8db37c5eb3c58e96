#pragma once

// Envelope editors built from one element over named fake parameters: the points' time/level pairs
// "T<i>"/"L<i>", the curves "C<i>", then any role names, each a parameter of its own. The generator
// hands out an undo recorder.

#include "jucevelmoralib/src/declarative/UndoHistorySource.h"
#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/envelopes/EnvelopeEditors.h"
#include "jucevelmoralib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

// A fake parameter table whose controllers hand out an undo history.
class UndoingParameterGenerator : public FakeParameterGenerator, public DeclarativeUI::IUndoHistorySource
{
public:
    JuceVelmoraLib::IUndoSystem* GetUndoSystem() override { return mUndo; }
    JuceVelmoraLib::IUndoSystem* mUndo = nullptr;
};

class EnvelopeFixture : public ::testing::Test
{
protected:
    EnvelopeFixture()
    {
        generator.mStoreWrites = true;
        generator.mWritesMoveIndex = true;
        generator.mUndo = &undo;
        shared.SetParamResolver(ResolverByName(generator));
        mPreviousWarp = DeclarativeUI::SmartComponent::SetMouseWarp(
            [this](const juce::MouseEvent&, juce::Point<int> inPosition, bool inUse) {
                warps.push_back({inPosition, inUse});
            });
    }
    ~EnvelopeFixture() override { DeclarativeUI::SmartComponent::SetMouseWarp(std::move(mPreviousWarp)); }

    // A parameter of that name (discrete with inItems values), declared again from scratch; its id.
    uint32_t Declare(const std::string& inName, int inItems = 0)
    {
        const auto known = mIds.find(inName);
        const uint32_t id = known != mIds.end() ? known->second : mNextId++;
        FakeParameter& param = generator.mParams[id];
        param = FakeParameter(inName);
        for (int i = 0; i < inItems; ++i)
            param.mItems.push_back(std::to_string(i));
        mIds[inName] = id;
        return id;
    }
    uint32_t Id(const std::string& inName) const { return mIds.at(inName); }
    FakeParameter& Param(const std::string& inName) { return generator.mParams.at(Id(inName)); }
    void SetValue(const std::string& inName, float inValue) { Param(inName).mValue = inValue; }
    // A discrete parameter at an index (its value follows).
    void SetIndex(const std::string& inName, int inIndex)
    {
        FakeParameter& param = Param(inName);
        param.mIndex = inIndex;
        param.mValue =
            param.mItems.size() > 1 ? static_cast<float>(inIndex) / static_cast<float>(param.mItems.size() - 1) : 0.0f;
    }
    std::vector<float> WritesTo(const std::string& inName) const { return ValuesWrittenTo(generator, Id(inName)); }

    // The element of an editor with N points (time and level pairs, then N - 1 curves when
    // inCurves), then the role names.
    std::string EnvelopeXml(const std::string& inTag, int inMaxPoints, const std::string& inAttributes,
                            const std::vector<std::string>& inRoles, bool inLevels = true, bool inCurves = true)
    {
        std::string xml = "<" + inTag + " segment-color=\"FF40C0F0\" max-points=\"" + std::to_string(inMaxPoints) +
                          "\" " + inAttributes + ">";
        const auto param = [&xml](const std::string& inName) { xml += "<multiple_params param=\"" + inName + "\"/>"; };
        for (int i = 0; i < inMaxPoints; ++i)
        {
            if (mIds.count("T" + std::to_string(i)) == 0)
                Declare("T" + std::to_string(i));
            param("T" + std::to_string(i));
            if (inLevels)
            {
                if (mIds.count("L" + std::to_string(i)) == 0)
                    Declare("L" + std::to_string(i));
                param("L" + std::to_string(i));
            }
        }
        if (!inLevels)
            for (int i = 0; i < inMaxPoints; ++i)
            {
                if (mIds.count("U" + std::to_string(i)) == 0)
                    Declare("U" + std::to_string(i));
                param("U" + std::to_string(i));
            }
        if (inCurves)
            for (int i = 0; i + 1 < inMaxPoints; ++i)
            {
                if (mIds.count("C" + std::to_string(i)) == 0)
                {
                    Declare("C" + std::to_string(i));
                    SetValue("C" + std::to_string(i), 0.5f);
                }
                param("C" + std::to_string(i));
            }
        for (const std::string& role : inRoles)
        {
            if (mIds.count(role) == 0)
                Declare(role);
            param(role);
        }
        return xml + "</" + inTag + ">";
    }

    // Points spread evenly, levels alternating.
    void SpreadPoints(int inCount, int inMaxPoints)
    {
        for (int i = 0; i < inMaxPoints; ++i)
        {
            const std::string t = "T" + std::to_string(i);
            const std::string l = "L" + std::to_string(i);
            if (mIds.count(t) == 0)
                Declare(t);
            if (mIds.count(l) == 0)
                Declare(l);
            SetValue(t, i < inCount ? static_cast<float>(i) / static_cast<float>(inCount - 1) : 1.0f);
            SetValue(l, i % 2 == 0 ? 0.25f : 0.75f);
        }
    }

    template <class Editor>
    std::unique_ptr<Editor> Make(const std::string& inXml, int inWidth = 320, int inHeight = 160)
    {
        return BuildLikeTheBuilder<Editor>(
            inXml, inWidth, inHeight, shared, documents,
            [this](const auto& inNode, std::string_view inTag)
            { return DeclarativeUI::CreateEnvelopeEditorWidget(inNode, inTag, "E", shared); });
    }

    // An editor whose point-count parameter holds inCount points, then the other roles.
    template <class Editor>
    std::unique_ptr<Editor> Counted(const std::string& inTag, int inCount, int inMax,
                                    const std::string& inAttributes = {}, std::vector<std::string> inRoles = {})
    {
        Declare("EnvelopLastActivePointIndex", inMax);
        SetIndex("EnvelopLastActivePointIndex", inCount - 1);
        inRoles.insert(inRoles.begin(), "EnvelopLastActivePointIndex");
        return Make<Editor>(EnvelopeXml(inTag, inMax, inAttributes, inRoles));
    }

    // The error text a build fails with; empty when it succeeds.
    std::string BuildError(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        const auto& node = *documents.back()->GetFirstElement();
        try
        {
            DeclarativeUI::CreateEnvelopeEditorWidget(node, xml_tools::NameOf(node), "E", shared);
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

    UndoingParameterGenerator generator;
    FakeUndoRecorder undo;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    std::vector<RecordedWarp> warps;

private:
    std::map<std::string, uint32_t> mIds;
    uint32_t mNextId = 100;
    DeclarativeUI::SmartComponent::MouseWarp mPreviousWarp;
};

} // namespace Velmora::Testing
