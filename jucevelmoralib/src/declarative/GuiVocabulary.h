#pragma once

// The words the builder, the smart components and the widgets agree on. Each is defined once here;
// readers compare with these instead of spelling them again.

#include "basictools/SharedConstants.h"
#include "basictools/stlutils/utils.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI::Vocabulary {

// File names (one list each, kept with the basic tools).
using Velmora::kAllowedFileNameCharacters;
inline constexpr const auto& kForbiddenNameCharacters = Velmora::kForbiddenFileNamePunctuation;

// Layout macros.
inline constexpr std::array<std::string_view, 9> kLayoutMacros = {"PW",  "PH",  "PXB", "PXE", "PXC",
                                                                  "PYB", "PYE", "PYC", "FILL"};
inline constexpr std::string_view kThisWidth = "THIS_W";
inline constexpr std::string_view kThisHeight = "THIS_H";
inline constexpr std::string_view kParamIndex = "PARAM_IDX";
inline constexpr std::string_view kParamMinimum = "PARAM_MIN";
inline constexpr std::string_view kParamMaximum = "PARAM_MAX";

// Easing curves and the text fields of tutorial steps, numbered by position.
inline constexpr const auto& kEasingNames = Velmora::EasingNames;
inline constexpr const auto& kTutorialTextFields = Velmora::TutoTextKindNameList;

// Popups and the builder's own names.
inline constexpr std::string_view kProgressBarPopup = "ProgressBarPopup";
inline constexpr std::string_view kTextInputPopup = "TextInputPopup";
inline constexpr std::string_view kSampleMissingPopup = "SampleMissingPopup";
inline constexpr std::string_view kBrowserComboboxMessagePopup = "BrowserComboboxMessagePopup";
inline constexpr std::array<std::string_view, 7> kSampleMissingPopupAttributes = {
    "sample-bg-color",        "sample-font",     "sample-text-color", "sample-textbox-fontsize", "sample-button-hover",
    "sample-button-fontsize", "copy-no-relocate"};
inline constexpr std::string_view kViewComponent = "View Component";
inline constexpr std::string_view kSkinsFolder = "gui_xml/skins/";

// Values of "align-self", by number.
inline constexpr std::array<std::string_view, 5> kAlignSelfValues = {"auto-align", "flex-start", "flex-end", "center",
                                                                     "stretch"};

// Shadow attributes of the component effects and the soft views.
inline constexpr std::string_view kShadow = "shadow";
inline constexpr std::string_view kShadowColour = "shadow-color";
inline constexpr std::string_view kShadowRadius = "shadow-radius";
inline constexpr std::string_view kShadowOffset = "shadow-offset";
inline constexpr std::string_view kDropPrefix = "drop-";
inline constexpr std::string_view kInnerPrefix = "inner-";
inline constexpr std::string_view kUseCache = "use-cache";
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kDropShadow = "drop-shadow";
inline constexpr std::string_view kDropShadowAllowApproximation = "drop-shadow-allow-approximation";
inline constexpr std::string_view kInnerShadow = "inner-shadow";
inline constexpr std::string_view kInnerShadowOverChildren = "inner-shadow-over-children";
inline constexpr std::string_view kInnerShadowAllowApproximation = "inner-shadow-allow-approximation";
inline constexpr std::string_view kDualInnerShadow = "dual-inner-shadow";
inline constexpr std::string_view kDualInnerShadowOverChildren = "dual-inner-shadow-over-children";
inline constexpr std::string_view kDualInnerShadowAllowApproximation = "dual-inner-shadow-allow-approximation";

// Parameter slot names of the list-bound editors, slot 0 first.
inline constexpr std::array<std::string_view, 13> kFunctionEditorParams = {"horizontal-grid",
                                                                           "vertical-grid",
                                                                           "snap-to-grid",
                                                                           "sustain-point",
                                                                           "loopstart-point",
                                                                           "tension-mode",
                                                                           "feedback-phase",
                                                                           "feedback-next-segment-index",
                                                                           "feedback-phase-additional",
                                                                           "feedback-next-segment-index-additional",
                                                                           "bipolar",
                                                                           "draw-mode",
                                                                           "current-preset-path"};
inline constexpr std::array<std::string_view, 1> kParamDataFunctionEditorParams = {"function-data"};
inline constexpr std::array<std::string_view, 6> kFreePianoRollParams = {"IsRunning",   "CurentPosition", "Data",
                                                                         "TrackLength", "Scale",          "ScaleMode"};
inline constexpr std::array<std::string_view, 3> kFreeVelocityRollParams = {"IsRunning", "CurentPosition",
                                                                            "TrackLength"};

// Content names of the preset browser code (the playlist, project and folder names are the basic
// tools' SharedConstants).
inline constexpr std::string_view kLiked = "Liked";
inline constexpr std::string_view kBankImage = "__Bank_Image";

// Musical scales: semitones above the root (bit i), and a weight per semitone.
struct ScaleData
{
    std::string_view name;
    uint32_t mask;
    std::array<uint8_t, 12> weights;
};
inline constexpr std::array<std::string_view, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                "F#", "G",  "G#", "A",  "A#", "B"};
inline constexpr std::array<ScaleData, 29> kScales = {{
    {"Chromatic", 0x0FFF, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}},
    {"Major", 0x0AB5, {6, 1, 3, 1, 4, 2, 1, 4, 1, 2, 1, 3}},
    {"Natural Minor", 0x05AD, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 3, 1}},
    {"Harmonic Minor", 0x09AD, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 1, 3}},
    {"Melodic Minor", 0x0AAD, {6, 1, 2, 4, 1, 2, 1, 4, 1, 3, 1, 3}},
    {"Lydian", 0x0AD5, {6, 1, 2, 1, 4, 1, 4, 4, 1, 2, 1, 2}},
    {"Mixolydian", 0x06B5, {6, 1, 2, 1, 4, 3, 1, 4, 1, 2, 4, 1}},
    {"Dorian", 0x06AD, {6, 1, 2, 4, 1, 2, 1, 4, 1, 4, 3, 1}},
    {"Phrygian", 0x05AB, {6, 4, 1, 4, 1, 2, 1, 4, 2, 1, 3, 1}},
    {"Locrian", 0x056B, {6, 4, 1, 4, 1, 2, 4, 1, 2, 1, 3, 1}},
    {"Major Pentatonic", 0x0295, {6, 1, 4, 1, 5, 1, 1, 5, 1, 4, 1, 1}},
    {"Minor Pentatonic", 0x04A9, {6, 1, 1, 5, 1, 4, 1, 5, 1, 1, 4, 1}},
    {"Blues", 0x04E9, {6, 1, 1, 5, 1, 4, 3, 5, 1, 1, 4, 3}},
    {"Fifth", 0x0081, {6, 1, 1, 1, 1, 1, 1, 6, 1, 1, 1, 1}},
    {"Acid Trap Style", 0x05AB, {6, 5, 1, 4, 1, 2, 1, 5, 2, 1, 4, 1}},
    {"Pentacidic", 0x04A3, {6, 5, 1, 1, 1, 3, 1, 5, 1, 1, 5, 1}},
    {"All About The Bass", 0x05AB, {6, 3, 1, 3, 1, 2, 1, 3, 2, 1, 3, 1}},
    {"Fifth Cruiser", 0x05A9, {6, 1, 1, 2, 1, 4, 1, 5, 4, 1, 4, 1}},
    {"Acid Dreams", 0x06CD, {6, 1, 2, 2, 1, 1, 2, 3, 1, 2, 5, 1}},
    {"Wonky Acid", 0x0209, {6, 1, 1, 5, 1, 1, 1, 1, 1, 5, 1, 1}},
    {"Diminished", 0x0249, {6, 1, 1, 4, 1, 1, 4, 1, 1, 4, 1, 1}},
    {"Desert", 0x04B3, {6, 4, 1, 1, 5, 4, 1, 2, 1, 1, 4, 1}},
    {"Maj/Min", 0x0499, {6, 1, 1, 5, 4, 1, 1, 3, 1, 1, 4, 1}},
    {"BlueAcid", 0x06BD, {6, 1, 2, 3, 3, 2, 1, 4, 1, 3, 4, 1}},
    {"Asian Penta", 0x0295, {6, 1, 6, 1, 5, 1, 1, 5, 1, 5, 1, 1}},
    {"Contrasting Minor", 0x05AD, {6, 1, 2, 5, 1, 2, 1, 5, 2, 1, 3, 1}},
    {"Oriental", 0x06CD, {6, 1, 4, 2, 1, 1, 2, 4, 1, 4, 2, 1}},
    {"Japanese Thriller", 0x018D, {6, 1, 4, 3, 1, 1, 1, 4, 3, 1, 1, 1}},
    {"Swinggity", 0x04E9, {6, 1, 1, 5, 1, 4, 5, 4, 1, 1, 2, 1}},
}};

// The position of a name in one of the lists above; nothing when it is not there.
template <size_t N>
constexpr std::optional<size_t> IndexOf(const std::array<std::string_view, N>& inList, std::string_view inName)
{
    for (size_t i = 0; i < N; ++i)
        if (inList[i] == inName)
            return i;
    return std::nullopt;
}

// The tutorial editor's switch actions by name and number (1 "SwitchOn", 2 "SwitchOff").
constexpr std::optional<int32_t> SwitchNumber(std::string_view inName)
{
    const int32_t* number = FindInTable<std::string_view, int32_t>(SwitchActions, inName);
    return number != nullptr ? std::optional<int32_t>(*number) : std::nullopt;
}

constexpr std::string_view SwitchName(int32_t inNumber)
{
    const std::string_view* name = FindInTable<int32_t, std::string_view>(SwitchActionNames, inNumber);
    return name != nullptr ? *name : std::string_view{};
}

const ScaleData* FindScale(std::string_view inName);

// The description the widget editor previews: the widget's XML between the opening and the closing,
// or a centred message when there is no widget.
inline constexpr std::string_view kPlaceholderOpening = R"(<components title="GUI" x="0" y="0" w="PW" h="PH">)";
inline constexpr std::string_view kPlaceholderMessageComponent =
    R"(<smartcomponent title="message" center-x="PW/2" center-y="PH/2" w="FILL" h="20" text-color="BABABA" font-size="20" )";
inline constexpr std::string_view kPlaceholderMessageText = R"(text="No widget to show")";
inline constexpr std::string_view kPlaceholderMessageEnd = "/>";
inline constexpr std::string_view kPlaceholderClosing =
    R"(<smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="PW" h="PH" hide="1" /> </components>)";
inline constexpr std::string_view kNoWidgetToShow = "No widget to show";

std::string BuildPlaceholderDescription(std::optional<std::string_view> inWidgetXml);

} // namespace Velmora::DeclarativeUI::Vocabulary
