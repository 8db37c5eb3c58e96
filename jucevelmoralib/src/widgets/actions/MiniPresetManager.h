#pragma once

// Mini presets: the values of a declared set of parameters in a small XML file of their own,
// saved and loaded through slots or a path parameter; a load can be one undo step. Failures go to
// the editor's message popup and the log. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IMessagePopup;
class IPresetManager;

class MiniPresetManager : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots
{
public:
    struct SaveCondition
    {
        uint32_t paramId = kNoParamId;
        std::vector<std::string> values;
    };
    struct MiniPresetParam
    {
        std::string key;
        uint32_t paramId = kNoParamId;
        std::vector<SaveCondition> conditions;
    };
    enum class LoadMode
    {
        Path = 0,
        SampleFolder = 1,
        ResourcesFolder = 2,
    };
    enum class Result
    {
        Ok,
        LoadOpenFailed,
        LoadCorrupted,
        SaveCreateFailed,
        SaveWriteFailed,
    };

    struct Settings
    {
        uint32_t mLoadParamId = kNoParamId;
        uint32_t mPresetLoadingParamId = kNoParamId;
        std::vector<MiniPresetParam> mParams;
        std::string mResourcesFolder;
        std::string mSamplesFolder;
        // Saves stay below it.
        std::string mUserDataFolder;
        // The program version the plug-in registers (the build context's), written into saved
        // files; a build outside a plug-in has none.
        std::string mVersionText = "0.0.0.0";
        bool mDontReload = false;
        bool mUndoRedoTransaction = false;
        bool mReversedUndo = true;
        // Resettable parameters go back to their defaults before a file is applied; always on.
        bool mResetResettable = true;
        DeclarativeUI::SmartComponent* mRootComponent = nullptr;
    };

    static std::unique_ptr<MiniPresetManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                     IPresetManager& ioPresetManager, DeclarativeUI::SShared& ioShared);
    MiniPresetManager(const std::string& inTitle, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                      const std::vector<uint32_t>& inParamIds, Settings inSettings, IPresetManager* ioPresetManager);
    ~MiniPresetManager() override;

    void OnParamChanged(uint32_t inParamId) override;

    void Load(const std::string& inName, LoadMode inMode);
    bool LoadInternal(const std::string& inPath);
    Result ReadAndNotifyValue(const std::string& inKey, const std::string& inValue);
    // Reads a whole file text as a load does (the reader the file loads go through).
    Result ApplyDocumentText(std::string inText);
    void SaveInternal(const std::string& inPath);
    std::string GetValueAsText(uint32_t inParamId);
    bool AreConditionsMet(const std::vector<SaveCondition>& inConditions);
    void ShowError(Result inResult, const std::string& inPath);
    static std::string ErrorText(Result inResult, const std::string& inPath);

    const std::string& GetLastPath() const noexcept { return mLastPath; }
    const std::vector<MiniPresetParam>& GetParams() const noexcept { return mSettings.mParams; }
    void SetUserDataFolder(std::string inFolder) { mSettings.mUserDataFolder = std::move(inFolder); }

private:
    // The node's "condition" and "param" children, each param with the conditions in force.
    static void CreateImpl(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                           DeclarativeUI::SShared& ioShared, std::vector<MiniPresetParam>& outParams);
    Result ApplyRoot(const rapidxml::xml_node<>& inRoot);
    void SetLoading(float inValue);
    bool IsInsideUserData(const std::string& inPath) const;

    Settings mSettings;
    IPresetManager* mPresetManager;
    std::string mLastPath;
    IMessagePopup* mMessagePopup = nullptr;
    ActionSupport::AliveToken mAlive = ActionSupport::MakeAliveToken();
};

} // namespace Velmora::JuceVelmoraLib
