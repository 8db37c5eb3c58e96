#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;

namespace {

// A factory preset of the product that passes every generic rule.
PresetData CleanPreset(const std::string& inName = "Warm Pad")
{
    PresetData preset;
    preset.mId = PresetDataId(inName, "Deep Space", 0);
    preset.mId.mInstrumentKey = 13;
    preset.mId.mFactory = true;
    preset.mId.mType = "Pad";
    preset.mId.mSubtype = GetTypeVocabularyFor(13).at("Pad").front();
    preset.mId.mSoundDesigner = "Ann Smith";
    preset.mId.mComment = "A warm and slowly moving pad for the evening.";
    const auto styles = GetStyleVocabularyFor(13);
    preset.mId.mCharacteristics[styles.begin()->first] = {styles.begin()->second.front()};
    return preset;
}

struct RuleRun
{
    PresetCheckResultContainer mIssues{"/root"};
    PresetCheckResultContainer mWarnings{"/root"};
    bool mRunFlag = false;
    ValidationContent mContent{{"Ann Smith"}, {"Band Tribute"}};

    void Generic(PresetData& ioPreset)
    {
        CheckGenericPresetRules(mIssues, mWarnings, ioPreset, GetTypeVocabularyFor(13), GetStyleVocabularyFor(13),
                                {"Deep Space"}, mContent, mRunFlag);
    }
    void Instrument(PresetData& ioPreset) { CheckInstrumentRules(mIssues, mWarnings, ioPreset, mRunFlag); }

    static std::vector<int> Kinds(const PresetCheckResultContainer& inContainer)
    {
        std::vector<int> kinds;
        for (const auto& [kind, list] : inContainer.GetEntries())
            kinds.insert(kinds.end(), list.size(), kind);
        return kinds;
    }
    static std::vector<std::string> Messages(const PresetCheckResultContainer& inContainer)
    {
        std::vector<std::string> messages;
        for (const auto& [kind, list] : inContainer.GetEntries())
            for (const auto& finding : list)
                messages.push_back(finding.mMessage);
        return messages;
    }
};

struct ForbiddenWordScope
{
    explicit ForbiddenWordScope(std::string_view inWord) { SetForbiddenPresetNameWord(inWord); }
    ~ForbiddenWordScope() { SetForbiddenPresetNameWord(""); }
};

} // namespace

TEST(PresetValidatorRules, ACleanPresetGivesNoFinding)
{
    RuleRun run;
    PresetData preset = CleanPreset();
    run.Generic(preset);
    EXPECT_TRUE(run.mIssues.IsEmpty()) << ::testing::PrintToString(RuleRun::Messages(run.mIssues));
    EXPECT_TRUE(run.mWarnings.IsEmpty()) << ::testing::PrintToString(RuleRun::Messages(run.mWarnings));
    EXPECT_FALSE(run.mRunFlag);
}

TEST(PresetValidatorRules, AUserFavouriteGivesKinds8And9WithTheLabelAndSetsTheRunFlag)
{
    RuleRun run;
    PresetData preset = CleanPreset();
    preset.mId.mFactory = false;
    preset.mId.mLiked = true;
    run.Generic(preset);
    EXPECT_EQ(RuleRun::Kinds(run.mIssues), (std::vector<int>{8, 9}));
    const std::string label = GetInstrumentNameFromKey(13, true) + "/User/Deep Space/Warm Pad";
    EXPECT_EQ(RuleRun::Messages(run.mIssues), (std::vector<std::string>{label, label}));
    EXPECT_TRUE(run.mRunFlag);
    // Placed where the identity puts the file below the root.
    EXPECT_EQ(run.mIssues.GetEntries().at(8).front().mDisplayPath, "/root/" + label);
}

TEST(PresetValidatorRules, SupersededInstrumentsGetNoGenericFinding)
{
    RuleRun run;
    PresetData preset = CleanPreset("bad_name");
    preset.mId.mInstrumentKey = 3;
    preset.mId.mFactory = false;
    run.Generic(preset);
    EXPECT_TRUE(run.mIssues.IsEmpty());
    EXPECT_TRUE(run.mWarnings.IsEmpty());
}

TEST(PresetValidatorRules, CommentForms)
{
    struct Case
    {
        std::string mComment;
        int32_t mKey;
        std::vector<int> mWarnings;
    };
    const std::vector<Case> cases{
        {" Hi ", 13, {1, 19}},
        {"", 13, {20}},
        {"3 warm pads for the evening.", 13, {}},
        {"a pad with a long tail and noise.", 13, {0}},
        {".IN FROM DISK 3, LAYERED STRINGS.", 26, {}},
        {".IN FROM DISK 3, LAYERED STRINGS.", 13, {0}},
    };
    for (const Case& c : cases)
    {
        RuleRun run;
        PresetData preset = CleanPreset();
        preset.mId.mComment = c.mComment;
        preset.mId.mInstrumentKey = c.mKey;
        run.Generic(preset);
        auto kinds = RuleRun::Kinds(run.mWarnings);
        std::erase(kinds, 10); // instrument 26's own style vocabulary is not the concern here
        EXPECT_EQ(kinds, c.mWarnings) << c.mComment;
        if (c.mComment == " Hi ")
        {
            EXPECT_EQ(preset.mId.mComment, "Hi");
        }
    }
}

TEST(PresetValidatorRules, NameAndPackForms)
{
    struct Case
    {
        std::string mName;
        std::string mPack;
        std::vector<int> mIssues;
    };
    const std::vector<Case> cases{
        {"Pad ( Wide )", "Deep Space", {2, 3}},
        {"Big_Pad", "Deep Space", {4}},
        {"Pad soft", "Deep Space", {5}},
        {"Pad dBass", "Deep Space", {}},
        {"Pad d'Or", "Deep Space", {}},
        {"Pad wAve", "Deep Space", {}},
        {"Pad (soft", "Deep Space", {}},
        {"Pad '80s", "Deep Space", {}},
        {"Pad of the Night", "Deep Space", {}},
        {"Warm Pad", "Deep house", {18, 25}},
        {"Warm Pad", "Deep and Dark", {25}},
        {"Warm Pad", "My_Pack", {6, 25}},
        {"Warm Pad", std::string(25, 'A'), {21, 25}},
        {"Warm Pad", std::string(24, 'A'), {25}},
    };
    for (const Case& c : cases)
    {
        RuleRun run;
        PresetData preset = CleanPreset(c.mName);
        preset.mId.mBank = c.mPack;
        run.Generic(preset);
        EXPECT_EQ(RuleRun::Kinds(run.mIssues), c.mIssues) << c.mName << " / " << c.mPack;
    }
    RuleRun run;
    PresetData preset = CleanPreset();
    preset.mId.mBank = "My_Pack";
    run.Generic(preset);
    EXPECT_EQ(run.mIssues.GetEntries().at(6).front().mMessage, "My_Pack");
}

TEST(PresetValidatorRules, TheForbiddenWordFollowsTheSettingAndSparesOneName)
{
    const ForbiddenWordScope word("Zudo");
    for (const auto& [name, flagged] : std::vector<std::pair<std::string, bool>>{
             {"Zudo Bass", true}, {"Big Zudoka", true}, {"Moody Mooguy", false}, {"Warm Pad", false}})
    {
        RuleRun run;
        PresetData preset = CleanPreset(name);
        run.Generic(preset);
        const auto& entries = run.mIssues.GetEntries();
        ASSERT_EQ(entries.count(29) == 1, flagged) << name;
        if (flagged)
        {
            EXPECT_EQ(entries.at(29).front().mMessage, name);
        }
    }
    SetForbiddenPresetNameWord("");
    RuleRun run;
    PresetData preset = CleanPreset("Zudo Bass");
    run.Generic(preset);
    EXPECT_EQ(run.mIssues.GetEntries().count(29), 0u);
}

TEST(PresetValidatorRules, TypeDesignerTributeAndStyles)
{
    const std::string label = GetInstrumentNameFromKey(13, true) + "/Factory/Deep Space/Warm Pad";
    {
        RuleRun run;
        PresetData preset = CleanPreset();
        preset.mId.mType = "Template";
        preset.mId.mSubtype.clear();
        run.Generic(preset);
        EXPECT_TRUE(run.mIssues.IsEmpty());
        preset.mId.mSubtype = "Nope";
        run.Generic(preset);
        EXPECT_EQ(RuleRun::Messages(run.mIssues),
                  (std::vector<std::string>{"Invalid SubType Nope [Type:Template] for file " + label}));
    }
    {
        RuleRun run;
        PresetData preset = CleanPreset();
        preset.mId.mSoundDesigner = "Stranger";
        preset.mId.mBank = "Pop Tribute";
        run.Generic(preset);
        const auto& entries = run.mIssues.GetEntries();
        EXPECT_EQ(entries.at(23).front().mMessage, "Invalid Sound Designer Stranger for file " +
                                                       GetInstrumentNameFromKey(13, true) +
                                                       "/Factory/Pop Tribute/Warm Pad");
        EXPECT_EQ(entries.at(24).front().mMessage, "Tribute pack Pop Tribute have empty Tribute Artist for file" +
                                                       GetInstrumentNameFromKey(13, true) +
                                                       "/Factory/Pop Tribute/Warm Pad");
    }
    {
        RuleRun run;
        PresetData preset = CleanPreset();
        preset.mId.mCharacteristics = {{"Genres", {}}};
        run.Generic(preset);
        EXPECT_EQ(RuleRun::Messages(run.mWarnings), (std::vector<std::string>{"No characteristic on file " + label}));
    }
    {
        RuleRun run;
        PresetData preset = CleanPreset("Default");
        preset.mId.mType = "Template";
        preset.mId.mSubtype.clear();
        preset.mId.mCharacteristics = {{"Genres", {}}};
        run.Generic(preset);
        EXPECT_TRUE(run.mIssues.IsEmpty());
        EXPECT_TRUE(run.mWarnings.IsEmpty());
    }
}

TEST(PresetValidatorRules, MacroRangesPartsAndHardwareFlags)
{
    const std::string label = GetInstrumentNameFromKey(13, true) + "/Factory/Deep Space/Warm Pad";
    RuleRun run;
    PresetData preset = CleanPreset();
    preset.mStringValues["Macro2_Mapped5"] = "x";
    preset.mFloatValues["Macro2_MinValue5"] = 1.2f;
    preset.mFloatValues["Macro2_MaxValue5"] = 1.000004f;
    preset.mStringValues["Macro1_Mapped1"] = "x";
    preset.mFloatValues["Macro1_MinValue1"] = 0.3f;
    preset.mFloatValues["Macro3_MinValue1"] = 5.0f; // no mapping: not looked at
    preset.mFloatValues["HardwareMappingChanged"] = 1.0f;
    preset.mFloatValues["_Slot1_HardwareMappingChanged"] = 0.99f;
    preset.mFloatValues["_Slot2_HardwareMappingChanged"] = 1.0f;
    const size_t keys = preset.mFloatValues.size();
    run.Generic(preset);
    EXPECT_EQ(RuleRun::Messages(run.mWarnings), (std::vector<std::string>{"Macro2_Mapped5 1.200000 in " + label}));
    EXPECT_EQ(run.mIssues.GetEntries().at(16).size(), 2u);
    EXPECT_EQ(preset.mFloatValues.size(), keys) << "the rules insert no keys";

    for (const auto& [value, flagged] : std::vector<std::pair<float, bool>>{{0.5f, true}, {0.51f, false}})
    {
        RuleRun player;
        PresetData multi = CleanPreset();
        multi.mId.mInstrumentKey = 60;
        multi.mId.mMode = 1;
        multi.mFloatValues["Part1_OnOff"] = value;
        player.Generic(multi);
        EXPECT_EQ(player.mIssues.GetEntries().count(14) == 1, flagged) << value;
    }
}

TEST(PresetValidatorRules, GuidelineLinesNameTheInstrumentAndAreLogged)
{
    PresetCheckResultContainer container("/root");
    PresetData preset = CleanPreset();
    AddGuidelineLine(container, preset, "Text");
    AddGuidelineFailure(container, preset, "Other");
    const std::string name(GetInstrumentInfo(13).mName);
    EXPECT_EQ(RuleRun::Messages(container), (std::vector<std::string>{"[" + name + "] Warm Pad - Text.",
                                                                      "[" + name + "] Warm Pad (failed). Other."}));
    preset.mId.mInstrumentKey = 120;
    PresetCheckResultContainer outside;
    AddGuidelineLine(outside, preset, "T");
    EXPECT_EQ(RuleRun::Messages(outside).front(), "[] Warm Pad - T.");
}

TEST(PresetValidatorRules, RemoveHandsTheFixedCopyToThePresetsOtherFindings)
{
    PresetCheckResultContainer container("/root");
    PresetData preset = CleanPreset();
    PresetCheckResult fixed = container.Add(4, "a", preset);
    container.Add(5, "b", preset);
    container.Add(5, "c", CleanPreset("Other"));
    fixed.mPreset.mId.mName = "New";
    fixed.mDisplayPath = "/root/new";
    container.ApplyFix(fixed);
    const auto& entries = container.GetEntries();
    EXPECT_EQ(entries.count(4), 0u);
    ASSERT_EQ(entries.at(5).size(), 2u);
    EXPECT_EQ(entries.at(5)[0].mPreset.mId.mName, "New");
    EXPECT_EQ(entries.at(5)[0].mKeyPath, "/root/new");
    EXPECT_EQ(entries.at(5)[1].mPreset.mId.mName, "Other");
}

namespace {

class FakeDictionary : public ISpellDictionary
{
public:
    bool IsCorrect(const std::string& inWord) const override
    {
        mChecked.push_back(inWord);
        return inWord != "Teh" && inWord != "colour";
    }
    std::vector<std::string> Suggest(const std::string& inWord) const override
    {
        return inWord == "Teh" ? std::vector<std::string>{"The", "Ten"} : std::vector<std::string>{};
    }
    mutable std::vector<std::string> mChecked;
};

} // namespace

TEST(PresetValidatorRules, SpellingSplitsWordsAndNotesSuggestions)
{
    PresetCheckResultContainer warnings;
    FakeDictionary dictionary;
    PresetData preset = CleanPreset();
    preset.mId.mComment = "Teh colour/texture, /texture colour/ (pads) \"x\"";
    CheckCommentSpelling(warnings, preset, dictionary);
    EXPECT_EQ(dictionary.mChecked,
              (std::vector<std::string>{"Teh", "colour", "texture", "/texture", "colour/", "pads", "\"x\""}));
    EXPECT_EQ(RuleRun::Messages(warnings),
              (std::vector<std::string>{"Warm Pad: Teh -> (The, Ten)", "Warm Pad: colour"}));
    preset.mId.mInstrumentKey = 16;
    PresetCheckResultContainer skipped;
    CheckCommentSpelling(skipped, preset, dictionary);
    EXPECT_TRUE(skipped.IsEmpty());
}

namespace {

PresetData InstrumentPreset(int32_t inKey, std::map<std::string, float> inValues, const std::string& inType = "Pad")
{
    PresetData preset = CleanPreset();
    preset.mId.mInstrumentKey = inKey;
    preset.mId.mType = inType;
    preset.mFloatValues = std::move(inValues);
    return preset;
}

std::vector<float> FxOrder(const PresetData& inPreset)
{
    std::vector<float> order;
    for (int k = 1; k <= 5; ++k)
        order.push_back(inPreset.mFloatValues.at("FX " + std::to_string(k)));
    return order;
}

std::string LineText(const std::string& inMessage)
{
    const size_t dash = inMessage.find(" - ");
    return dash == std::string::npos ? inMessage : inMessage.substr(dash + 3, inMessage.size() - dash - 4);
}

} // namespace

TEST(PresetValidatorInstrumentRules, EffectSlotsAreReorderedSoSlotFiveIsFree)
{
    const std::map<std::string, float> switches{{"Flanger On/Off", 1},
                                                {"Phaser On/Off", 1},
                                                {"Chorus On/Off", 1},
                                                {"Delay On/Off", 1},
                                                {"Overdrive On/Off", 1}};
    {
        RuleRun run;
        auto values = switches;
        values.insert({{"FX 1", 0}, {"FX 2", 0.25f}, {"FX 3", 0.5f}, {"FX 4", 0.75f}, {"FX 5", 1}});
        PresetData preset = InstrumentPreset(14, values);
        run.Instrument(preset);
        EXPECT_EQ(RuleRun::Messages(run.mWarnings).size(), 1u);
        EXPECT_EQ(LineText(RuleRun::Messages(run.mWarnings).front()),
                  "All slots active. Knob 5 will not be accessible on Quill Bay");
        EXPECT_EQ(FxOrder(preset), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    }
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(14, {{"FX 1", 0.5f},
                                                  {"Chorus On/Off", 1},
                                                  {"FX 2", 0},
                                                  {"Flanger On/Off", 0},
                                                  {"FX 3", 0},
                                                  {"FX 4", 0},
                                                  {"FX 5", 0.75f},
                                                  {"Delay On/Off", 1}});
        run.Instrument(preset);
        EXPECT_EQ(FxOrder(preset), (std::vector<float>{0.5f, 0.75f, 0, 0.25f, 1}));
        EXPECT_TRUE(run.mRunFlag);
        EXPECT_TRUE(run.mIssues.IsEmpty());
        EXPECT_EQ(LineText(RuleRun::Messages(run.mWarnings).front()),
                  "FX 5 active will not be accessible on Quill Bay - please reorder your fx");
    }
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(
            14, {{"FX 1", 0.5f}, {"FX 2", 0.5f}, {"Chorus On/Off", 1}, {"FX 3", 0.3f}, {"FX 4", 0}, {"FX 5", 0.5f}});
        run.Instrument(preset);
        EXPECT_EQ(run.mWarnings.GetEntries().at(41).front().mMessage, "[Orlaine] Warm Pad");
        EXPECT_EQ(run.mIssues.GetEntries().at(42).front().mMessage, "[Orlaine] Warm Pad");
        EXPECT_EQ(preset.mFloatValues.at("FX 3"), 0.3f);
    }
}

TEST(PresetValidatorInstrumentRules, RepairsOfOtherInstruments)
{
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(12, {{"Contrabass", 1}, {"Bass Volume", 0}});
        run.Instrument(preset);
        EXPECT_EQ(preset.mFloatValues.at("Bass Volume"), 0.5f);
        EXPECT_EQ(preset.mFloatValues.at("Contrabass"), 0.0f);
        EXPECT_EQ(preset.mFloatValues.at("Cello"), 0.0f);
        EXPECT_EQ(run.mWarnings.GetEntries().at(17).front().mPreset.mFloatValues.at("Contrabass"), 1.0f);
    }
    {
        RuleRun run;
        PresetData preset =
            InstrumentPreset(3, {{"MODULATION02_INPUT", 0.8f}, {"MODULATION06_INPUT", 0.8f}, {"TRAPPE_MODUL", 1}});
        run.Instrument(preset);
        EXPECT_EQ(LineText(RuleRun::Messages(run.mWarnings).front()),
                  "LFO must be connected on CUTOFF on modulation matrix (Slot 6 Available)");
        EXPECT_EQ(preset.mFloatValues.at("MODULATION06_INPUT"), 0.53333336f);
        EXPECT_EQ(preset.mFloatValues.at("MODULATION06_OUTPUT"), 0.31428573f);
    }
    {
        // Every source slot taken: the line and the failure, and later in the run only the line.
        std::map<std::string, float> values;
        for (int k = 1; k <= 8; ++k)
            values["Modulation " + std::to_string(k) + " Source"] = 0.25f;
        RuleRun run;
        PresetData preset = InstrumentPreset(8, values);
        run.Instrument(preset);
        EXPECT_EQ(run.mIssues.GetEntries().at(17).size(), 1u);
        run.mRunFlag = true;
        RuleRun later;
        later.mRunFlag = true;
        PresetData again = InstrumentPreset(8, values);
        later.Instrument(again);
        EXPECT_TRUE(later.mIssues.IsEmpty());
        EXPECT_EQ(later.mWarnings.GetEntries().at(17).size(), 1u);
    }
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(13, {{"Voice1_ModSlot1_src", 11.0f / 27},
                                                  {"Voice1_ModSlot1_dest", 0.3f},
                                                  {"Voice1_ModSlot2_src", 12.0f / 27},
                                                  {"Voice1_ModSlot2_dest", 0.3f}});
        run.Instrument(preset);
        EXPECT_EQ(preset.mFloatValues.at("Voice1_ModSlot3_src"), 13.0f / 27);
        EXPECT_EQ(preset.mFloatValues.at("Voice1_ModSlot3_dest"), 7.0f / 47);
        EXPECT_EQ(preset.mFloatValues.at("Voice1_ModSlot3_amount"), 0.5f);
        EXPECT_EQ(preset.mFloatValues.at("Voice1_Env3_Decay"), 26.0f / 63);
        EXPECT_EQ(preset.mFloatValues.at("Voice1_Env3_Amp"), 1.0f);
        EXPECT_EQ(preset.mFloatValues.count("Voice1_ModSlot4_src"), 0u) << "reads insert nothing";
    }
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(28, {{"Equalizer Low Shelf Active", 1},
                                                  {"Equalizer High Shelf Active", 1},
                                                  {"Equalizer Band 1 Gain", 0.7f},
                                                  {"Equalizer Band 1 Active", 1},
                                                  {"Equalizer Band 1 Q", 0.3f},
                                                  {"Equalizer Band 2 Gain", 0.5f},
                                                  {"Equalizer Band 2 Q", 0.2f},
                                                  {"Equalizer Band 3 Q", 0.1f}});
        run.Instrument(preset);
        EXPECT_EQ(preset.mFloatValues.at("Equalizer Band 1 Q"), 0.3f);
        EXPECT_EQ(preset.mFloatValues.at("Equalizer Band 2 Q"), 0.1f);
        EXPECT_EQ(RuleRun::Messages(run.mWarnings).size(), 1u);
        EXPECT_EQ(LineText(RuleRun::Messages(run.mWarnings).front()),
                  "Bad Equalizer Band 2 Q default value -> set to 0.1f");
    }
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(60, {{"FX2_OnOff", 0}, {"MasterDelay_OnOff", 1}});
        run.Instrument(preset);
        EXPECT_EQ(RuleRun::Messages(run.mWarnings).size(), 1u);
        EXPECT_EQ(LineText(RuleRun::Messages(run.mWarnings).front()), ": FX2_OnOff is OFF");
    }
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(33, {{"FX 5", 0.3f}});
        const PresetData before = preset;
        run.Instrument(preset);
        EXPECT_EQ(preset, before);
        EXPECT_TRUE(run.mWarnings.IsEmpty());
    }
}

TEST(PresetValidatorInstrumentRules, GuidelinesOfTwoInstruments)
{
    {
        RuleRun run;
        PresetData preset = InstrumentPreset(51, {{"Polyphony", 0.35f},
                                                  {"UnisonNb", 0.6f},
                                                  {"ModMatrixDest5", 0.2f},
                                                  {"FX1_ModuleType", 1},
                                                  {"FX1_Bypass", 1},
                                                  {"FX2_ModuleType", 1},
                                                  {"FX2_Bypass", 1}});
        run.Instrument(preset);
        EXPECT_TRUE(run.mIssues.IsEmpty());
        EXPECT_EQ(LineText(RuleRun::Messages(run.mWarnings).front()),
                  "Uni = 5 and poly = 4. You should consider changing the poly to 20");
        preset.mFloatValues["UnisonNb"] = 0.4f;
        RuleRun equal;
        equal.Instrument(preset);
        EXPECT_EQ(LineText(RuleRun::Messages(equal.mWarnings).front()),
                  "Poly and unison are equal to 4. Maybe switch to 8/8 configuration");
        preset.mFloatValues["Polyphony"] = 0.8f;
        RuleRun many;
        many.Instrument(preset);
        EXPECT_TRUE(many.mWarnings.IsEmpty());
    }
    {
        PresetData preset =
            InstrumentPreset(22, {{"Modulations_Env1_MW_Amount", 1}, {"FX1_ModuleType", 1}, {"FX2_ModuleType", 1}});
        for (int m = 1; m <= 4; ++m)
            preset.mFloatValues["Modulations_LFO" + std::to_string(m) + "_Macro " + std::to_string(m) + "_Amount"] = 1;
        preset.mStringValues = {{"Highlight_1", ""}, {"Highlight_2", ""}};
        RuleRun clean;
        clean.Instrument(preset);
        EXPECT_TRUE(clean.mWarnings.IsEmpty()) << ::testing::PrintToString(RuleRun::Messages(clean.mWarnings));

        preset.mStringValues.erase("Highlight_2");
        preset.mFloatValues.erase("Modulations_Env1_MW_Amount");
        preset.mFloatValues["Combinate1_Source"] = 0.72f;
        preset.mFloatValues["Modulations_X_SideChainGain"] = 0.0f;
        preset.mId.mInstrumentVersion = "3.2";
        RuleRun run;
        run.Instrument(preset);
        EXPECT_EQ(RuleRun::Messages(run.mWarnings).size(), 1u);
        EXPECT_EQ(LineText(RuleRun::Messages(run.mWarnings).front()),
                  ": Invalid number (2-8) of highlighted parameters. Current: 1");

        preset.mId.mInstrumentVersion.clear();
        preset.mFloatValues["Modulations_Env1_MW_Amount"] = 1;
        RuleRun unversioned;
        unversioned.Instrument(preset);
        EXPECT_EQ(unversioned.mIssues.GetEntries().at(17).size(), 1u);
        EXPECT_NE(unversioned.mIssues.GetEntries().at(17).front().mMessage.find("ERROR : No Lustrane version"),
                  std::string::npos);
    }
}

TEST(PresetValidatorRepairs, NamesCommentsAndFlags)
{
    struct Case
    {
        int mKind;
        std::string mName;
        std::string mComment;
        std::string mExpectedName;
        std::string mExpectedComment;
        bool mResult;
    };
    const std::vector<Case> cases{
        {5, "deep pad in the rain", "", "Deep Pad in the Rain", "", true},
        {5, "deep  pad", "", "Deep  Pad", "", true},
        {4, "Big_Pad", "", "Big Pad", "", true},
        {2, "Pad ( Wide)", "", "Pad (Wide)", "", true},
        {3, "Pad (Wide )", "", "Pad (Wide)", "", true},
        {1, "Pad", "Warm pad  ", "Pad", "Warm pad.", true},
        {0, "Pad", "\"quoted", "Pad", "\"quoted", false},
        {0, "Pad", "7 pads", "Pad", "7 pads", true},
        {0, "Pad", "warm", "Pad", "Warm", true},
        {20, "Pad", "", "Pad", "", true},
    };
    for (const Case& c : cases)
    {
        PresetCheckResultContainer container("/root");
        PresetData preset = CleanPreset(c.mName);
        preset.mId.mComment = c.mComment;
        PresetCheckResult finding = container.Add(c.mKind, "m", preset);
        EXPECT_EQ(FixPresetFinding(finding, "/root", nullptr), c.mResult) << c.mKind << " " << c.mName;
        EXPECT_EQ(finding.mPreset.mId.mName, c.mExpectedName);
        EXPECT_EQ(finding.mPreset.mId.mComment, c.mExpectedComment);
        EXPECT_TRUE(finding.mDisplayPath.ends_with("/" + c.mExpectedName)) << finding.mDisplayPath;
    }

    PresetCheckResultContainer container("/root");
    PresetData user = CleanPreset();
    user.mId.mFactory = false;
    user.mId.mLiked = true;
    PresetCheckResult factory = container.Add(8, "m", user);
    ASSERT_TRUE(FixPresetFinding(factory, "/root", nullptr));
    EXPECT_TRUE(factory.mPreset.mId.mFactory);
    EXPECT_EQ(factory.mDisplayPath, "/root/" + GetInstrumentNameFromKey(13, true) + "/Factory/Deep Space/Warm Pad");
    EXPECT_NE(factory.mKeyPath, factory.mDisplayPath) << "the file on disk stays named";

    PresetCheckResult nameless = container.Add(9, "m", user);
    nameless.mPreset.mId.mName.clear();
    EXPECT_FALSE(FixPresetFinding(nameless, "/root", nullptr));
    EXPECT_TRUE(nameless.mPreset.mId.mLiked);

    PresetData ownParts = CleanPreset();
    ownParts.mFloatValues = {{"Part1_OnOff", 0}, {"HardwareMappingChanged", 1}};
    PresetCheckResult parts = container.Add(14, "m", ownParts);
    EXPECT_TRUE(FixPresetFinding(parts, "/root", nullptr));
    EXPECT_EQ(parts.mPreset.mFloatValues.at("Part1_OnOff"), 0.0f) << "only the preset player's parts are switched";
    PresetCheckResult hardware = container.Add(16, "m", ownParts);
    EXPECT_TRUE(FixPresetFinding(hardware, "/root", nullptr));
    EXPECT_EQ(hardware.mPreset.mFloatValues.count("HardwareMappingChanged"), 0u);
}

TEST(PresetValidatorRepairs, FileChecksAddFindingsWithoutAPreset)
{
    PresetCheckResultContainer container;
    PresetData preset = CleanPreset(std::string(33, 'A') + "*");
    CheckPresetNameAndFileName(preset, container, "ok.name", true);
    const auto& entries = container.GetEntries();
    EXPECT_EQ(entries.count(32), 1u);
    ASSERT_EQ(entries.count(30), 1u);
    EXPECT_EQ(entries.at(30).front().mMessage, preset.mId.mName + " - [PDATA]");
    EXPECT_TRUE(entries.at(30).front().mDisplayPath.empty());
    PresetCheckResultContainer disk;
    CheckPresetNameAndFileName(CleanPreset(), disk, "bad:name", false);
    EXPECT_EQ(disk.GetEntries().at(30).front().mMessage, "bad:name - [DISK]");
}
