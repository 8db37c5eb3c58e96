#pragma once

// Panel-local presets: the values of one block of parameters in small XML files below a preset
// folder ("Factory" shipped, "User" written here). GUI handlers (preset comboboxes, browsers) call
// the operations; the slots step through the presets. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class IUndoSystem;

class LocalPresetManager : public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    // What a block covers: a parameter-bound view (all its parameters), or one parameter.
    struct ControlledItem
    {
        DeclarativeUI::IViewControlled* mView = nullptr;
        uint32_t mParamId = kNoParamId;
    };
    using BlockTarget = ControlledItem;

    struct TargetEntry
    {
        uint32_t mParamId = kNoParamId;
        bool mWritten = true;
    };

    // A component that shows the presets; the manager tells it of preset-name changes.
    class GuiHandler
    {
    public:
        virtual ~GuiHandler();
        virtual void PresetNameChanged(size_t /*inBlock*/, const std::string& /*inName*/) {}
        LocalPresetManager* mLocalPresetManager = nullptr;
    };

    enum Status : int32_t
    {
        kNoError = 0,
        kBlockOutOfRange = 1,
        kFileNotFound = 2,
        kCannotOpen = 3,
        kCorrupted = 4,
        kCannotRead = 5,
        kAlreadyExisting = 6,
        kCannotCreate = 7,
        kInvalidName = 8,
        kCannotWrite = 9,
        kFactoryProtected = 10,
    };
    // The user-facing text of a status below 11.
    static std::string_view StatusText(int32_t inStatus);

    struct Options
    {
        std::string mExtension;
        std::string mFolder;
        std::string mHistoryDescription;
        std::string mSamplesFolder;
        bool mShowSubfolders = false;
        bool mSaveOnlyShownTargets = false;
        bool mSaveAllTargets = false;
        bool mReverseUndo = false;
        bool mVerboseSave = false;
        int32_t mPrioritaryParam = -1;
    };

    static std::unique_ptr<LocalPresetManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                      IPresetManager& ioPresetManager,
                                                      DeclarativeUI::SShared& ioShared);

    LocalPresetManager(const std::string& inTitle, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       const std::vector<uint32_t>& inParamIds, std::vector<std::vector<ControlledItem>> inBlocks,
                       std::vector<uint32_t> inPresetNameParams, IPresetManager* ioPresetManager, Options inOptions);
    ~LocalPresetManager() override;

    void OnParamChanged(uint32_t inParamId) override;

    bool LoadPreset(int32_t inPresetIdx, size_t inBlock);
    bool SavePreset(const std::string& inName, size_t inBlock, bool inRefuseExisting);
    bool DeletePreset(int32_t inPresetIdx);
    void RefreshPresetLists();
    std::string GetPresetNameFromIdx(int32_t inPresetIdx);
    std::string GetPresetPathFromIdx(int32_t inPresetIdx);
    std::string GetBlockPresetName(size_t inBlock) const;
    void SetBlockPresetName(size_t inBlock, const std::string& inName);
    void AddGuiHandler(GuiHandler& ioHandler);
    void RemoveGuiHandler(GuiHandler& ioHandler);

    // The "rootnode" element of the file, or null (status 3).
    rapidxml::xml_node<>* OpenPreset(const std::string& inPath, rapidxml::xml_document<>& ioDocument,
                                     std::string& ioBuffer);
    bool IsPresetValid(const rapidxml::xml_node<>& inRoot);
    bool IsFactory(const rapidxml::xml_node<>& inRoot) const;

    int32_t LastStatus() const noexcept { return mLastStatus; }
    const std::vector<std::string>& GetFactoryPresets() const noexcept { return mFactoryPresets; }
    const std::vector<std::string>& GetUserPresets() const noexcept { return mUserPresets; }
    size_t GetCurrentBlock() const noexcept { return mCurrentBlock; }
    int32_t GetCurrentPresetIdx() const noexcept { return mCurrentPresetIdx; }
    const std::string& GetPresetFolder() const noexcept { return mOptions.mFolder; }
    const std::vector<std::vector<ControlledItem>>& GetBlocks() const noexcept { return mBlocks; }
    const std::vector<uint32_t>& GetPresetNameParams() const noexcept { return mPresetNameParams; }
    bool IsLoading() const noexcept { return mLoading; }
    int32_t PresetCount() const noexcept { return static_cast<int32_t>(mFactoryPresets.size() + mUserPresets.size()); }

private:
    // The list entry of a preset index; null (status 2, logged) when out of range.
    const std::string* EntryOf(int32_t inPresetIdx);
    bool InitParamIdsFromTarget(size_t inBlock);
    void AppendTargetParamIds(const ControlledItem& inItem);
    bool MayBeStored(uint32_t inParamId);
    bool ApplyValue(uint32_t inParamId, std::string_view inText, size_t inPosition);
    IUndoSystem* UndoSystem() const;

    IPresetManager* mPresetManager;
    std::vector<std::vector<ControlledItem>> mBlocks;
    std::vector<uint32_t> mPresetNameParams;
    std::vector<std::string> mBlockPresetNames;
    Options mOptions;
    bool mLoading = false;
    std::vector<TargetEntry> mTargets;
    std::vector<std::string> mFactoryPresets;
    std::vector<std::string> mUserPresets;
    int32_t mLastStatus = kNoError;
    std::vector<GuiHandler*> mGuiHandlers;
    size_t mCurrentBlock = 0;
    int32_t mCurrentPresetIdx = 0;
    boost::signals2::signal<void(int)> mLoadingSignal;
};

} // namespace Velmora::JuceVelmoraLib
