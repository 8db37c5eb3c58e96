#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

// What the information panel shows for one or several presets: each field holds the value the
// presets share, or is empty with its bit set in the differing-fields mask when they disagree.
struct PresetInfoRecord
{
    // Field numbers of MergeValue; each field's bit in the differing-fields mask is its number. The
    // numbers from 13 up are the extra text's.
    enum PresetInfoField : int32_t
    {
        Name = 0,
        TypeId = 1,
        TypeName = 2,
        SubtypeId = 3,
        SubtypeName = 4,
        PackId = 5,
        PackName = 6,
        SoundDesigner = 7,
        Artist = 8,
        InstrumentKey = 9,
        Favorite = 10,
        FilePath = 11,
        Comment = 12,
    };

    PresetInfoRecord() = default;
    PresetInfoRecord(int32_t inPresetKey, PresetBrowserModel& ioModel) { Load({inPresetKey}, ioModel); }

    // Clears what the rows fill and loads the common information of the presets.
    void Load(const std::vector<int32_t>& inPresetKeys, PresetBrowserModel& ioModel);
    void MergeValue(int32_t inField, const std::string& inText);

    std::string mName;
    std::vector<std::string> mPresetKeys;
    CharacteristicLists mCharacteristics;
    std::string mComment;
    std::string mPackName;
    std::string mPackKey;
    std::string mFurtherText;
    std::string mInstrumentKey;
    std::string mSoundDesigner;
    std::string mArtist;
    std::string mTypeKey;
    std::string mTypeName;
    std::string mSubtypeKey;
    std::string mSubtypeName;
    std::string mFavorite;
    std::string mFilePath;
    bool mFactory = false;
    bool mHidden = false;
    // The panel's edit: the artist is to be removed; the instrument variation's key.
    bool mRemoveArtist = false;
    std::string mVariationKey;
    uint64_t mDifferingFields = 0;
    std::string mExtraText;

private:
    std::string& FieldText(int32_t inField);
};

// The information panel's selection: the record of the selected presets and the writes of edited
// characteristics.
class PresetInfoSelection
{
public:
    // The panel's selection: the controller must have its model, and writes characteristics through
    // it. Without a controller the writes take a transaction of their own on the model's connection.
    explicit PresetInfoSelection(PresetBrowserController& ioController);
    explicit PresetInfoSelection(PresetBrowserModel& ioModel) : mModel(ioModel) {}

    // Rows of the current result list; indexes outside it are skipped.
    void LoadRows(const std::vector<int32_t>& inRows);
    // Copies the record and adds the key of the preset it describes, when found.
    bool Assign(const PresetInfoRecord& inRecord);
    // Index -1 (or any index outside the keys): all selected presets.
    void GetCharacteristics(CharacteristicLists& ioByType, int32_t inIndex);
    // For several presets, an edit entry selected adds the name, cleared removes it; names the edit
    // does not mention are kept.
    bool ApplyCharacteristics(const CharacteristicLists& inToWrite,
                              const std::map<std::string, std::vector<std::pair<std::string, bool>>>& inEdit);

    const PresetInfoRecord& GetRecord() const noexcept { return mRecord; }
    void SetRecord(const PresetInfoRecord& inRecord) { mRecord = inRecord; }

private:
    void WriteCharacteristics(const std::string& inKey, const CharacteristicLists& inByType,
                              CharacteristicKeys& ioKeys);

    PresetBrowserController* mController = nullptr;
    PresetBrowserModel& mModel;
    PresetInfoRecord mRecord;
};

} // namespace Velmora::JuceVelmoraLib
