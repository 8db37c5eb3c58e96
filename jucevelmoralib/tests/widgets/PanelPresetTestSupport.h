#pragma once

// A preset manager whose undo history records what the panel actions ask of it, and a builder
// fixture whose resources folder is a fresh temporary folder.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

// Notes "begin <name> <flag>", "end <seal>", "change <name>", "recording <0|1>"; keeps the changes
// so that a test can undo or redo the last one.
class FakeUndoRecorder : public JuceVelmoraLib::IUndoSystem
{
public:
    bool CanUndo() const override { return !mChanges.empty(); }
    bool CanRedo() const override { return false; }
    uint32_t GetCurrentIndex() const override { return static_cast<uint32_t>(mChanges.size()); }
    uint32_t GetTransactionCount() const override { return static_cast<uint32_t>(mChanges.size()); }
    std::string GetTransactionName(uint32_t) const override { return {}; }
    void Undo() override {}
    void Redo() override {}
    void GoTo(uint32_t) override {}
    bool IsUndoingOrRedoing() const override { return mBusy; }
    void AddChange(std::unique_ptr<JuceVelmoraLib::UndoableChange> inChange) override
    {
        mCalls.push_back("change " + inChange->GetDescription());
        mChanges.push_back(std::move(inChange));
    }
    void BeginTransaction(std::string_view inName, int inFlag) override
    {
        ++mOpen;
        mCalls.push_back("begin " + std::string(inName) + " " + std::to_string(inFlag));
    }
    void EndTransaction(bool inSeal) override
    {
        if (mOpen > 0)
            --mOpen;
        mCalls.push_back(std::string("end ") + (inSeal ? "1" : "0"));
    }
    bool IsInTransaction() const override { return mOpen > 0; }
    void SetTransactionFlag(bool) override {}
    void SetRecording(bool inRecording) override
    {
        mRecording = inRecording;
        mCalls.push_back(std::string("recording ") + (inRecording ? "1" : "0"));
    }
    bool IsRecording() const override { return mRecording; }

    // What the last change answers.
    bool UndoLast() { return mChanges.back()->Undo(); }
    bool RedoLast() { return mChanges.back()->Redo(); }

    std::vector<std::string> mCalls;
    std::vector<std::unique_ptr<JuceVelmoraLib::UndoableChange>> mChanges;
    int mOpen = 0;
    bool mBusy = false;
    bool mRecording = true;
};

class RecordingPresetManager : public JuceVelmoraLib::IPresetManager
{
public:
    JuceVelmoraLib::IUndoSystem* GetUndoSystem() override { return mHasUndo ? &mUndo : nullptr; }
    FakeUndoRecorder mUndo;
    bool mHasUndo = true;
};

// Parameter names resolve to the fake parameter of that name; unknown names to none.
inline DeclarativeUI::SShared::ParamResolver ResolverByName(const FakeParameterGenerator& inParams)
{
    return [&inParams](std::string_view, std::string_view inName, bool&) -> uint32_t
    {
        for (const auto& [id, param] : inParams.mParams)
            if (param.mName == inName)
                return id;
        return DeclarativeUI::SShared::kUnknownParamId;
    };
}

class PanelPresetFixture : public ::testing::Test
{
protected:
    PanelPresetFixture() : builder(presets, midi, &root, 0)
    {
        builder.GetShared().SetSyntaxVersion(2);
        builder.GetShared().mResourcesFolder = folder.Path().string();
    }

    template <class Action> Action& BuildAction(const std::string& inXml)
    {
        return BuildActionWith<Action>(builder, documents, inXml);
    }

    // Parameter names resolve to the fake parameter of that name.
    void ResolveParamsByName() { builder.GetShared().SetParamResolver(ResolverByName(Params())); }

    static void WriteFile(const std::filesystem::path& inPath, const std::string& inText)
    {
        std::filesystem::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    }

    static std::string ReadFile(const std::filesystem::path& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    FakeParameterGenerator& Params() { return builder.generator; }

    TempFolder folder{"panelpresets"};
    RecordingPresetManager presets;
    FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    std::vector<xml_tools::XmlDocumentHolder> documents;
    WithFakeParameters<DeclarativeUI::UIBuilder> builder;
    LogCapture log;
};

} // namespace Velmora::Testing
