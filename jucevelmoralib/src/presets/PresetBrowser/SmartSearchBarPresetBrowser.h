#pragma once

// The preset browser's search field: while the user types it shows the matching filter values in
// the result dialog under it, Return on plain text validates the search and loads the first result,
// and the keys move between the editor, the dialog and the strip of active filters. Message thread only.

#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBar.h"

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class ActiveFiltersComponent;
class IPresetManager;
class PresetBrowserController;
class SearchResultComponent;
class SearchResultDialog;

class SmartSearchBarPresetBrowser : public SmartSearchBar
{
public:
    // The creator of "smartsearchbarpresetbrowser"; std::runtime_error without a browser controller.
    static std::unique_ptr<SmartSearchBarPresetBrowser> Create(const XmlNode& inNode, const std::string& inName,
                                                               IPresetManager& ioManager,
                                                               DeclarativeUI::SShared& ioShared);

    SmartSearchBarPresetBrowser(const std::string& inName, const STextBoxAttribute& inAttributes,
                                juce::Component* inDialogParent, PresetBrowserController& ioBrowser);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    using SmartSearchBar::keyPressed;
    bool keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;
    void focusOfChildComponentChanged(FocusChangeType inCause) override;
    // Finds "SearchResultDialog" (CException when missing or of another type) and the active-filter strip.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    // A click outside the field asks for its text at the next loss of focus: the suggestions close first.
    void SetValidateOnFocusLost(bool inValidate) override;
    // The editor's spoken guidance, given whenever editing starts and on focus.
    void UpdateEditorTitle() override;
    void OnSearchChanged() override { RefreshSearch(); }
    void OnReturnDelayElapsed() override { ValidateSearch(); }
    // The suggestions for the shown text: after the typing pause, and when a click outside asked for them.
    void RefreshSearch();
    // The highlighted suggestion or the typed text is taken, after Return.
    void ValidateSearch();

    // A chosen suggestion becomes a filter and the field empties.
    void ApplySuggestion(SearchResultComponent& ioItem);
    // The first preset of the list is loaded, as a click on its row loads it, and the result list
    // takes the keyboard focus with that row selected: what the list marks is what plays.
    void LoadFirstResult();
    // The suggestions close (a preset chosen in the list closes them too); the highlight stays.
    void HideDialog();
    // "Currently no active filters." or "Currently N Active filters : " and the names.
    std::string DescribeFilters() const;

    SearchResultDialog* GetResultDialog() const noexcept { return mDialog; }
    // Tests and hosts without a GUI tree give the dialog and the strip directly.
    void Attach(SearchResultDialog* inDialog, ActiveFiltersComponent* inStrip);

    bool RegisterSignalImpl(const std::string& inName) override;

private:
    // The dialog, under the field's bottom-left corner in the dialog parent's coordinates.
    void ShowResultsUnderField(const std::string& inText);
    // The strip focuses its last (Left) or first tile; "No active filter" is spoken when it holds none.
    void HandOverToStrip(bool inLeft);
    void EmitValidated();

    boost::signals2::signal<void()> mFilterValidatedVoid;
    boost::signals2::signal<void(int)> mFilterValidated;
    boost::signals2::signal<void()> mDeleteKeyPressed;
    SearchResultDialog* mDialog = nullptr;
    // Escape closed the suggestions: the typing pause still due filters the list but does not open
    // them again; the next change of the text or a click on the field does.
    bool mSuggestionsDismissed = false;
    juce::Component* mDialogParent;
    ActiveFiltersComponent* mStrip = nullptr;
    PresetBrowserController& mBrowser;
};

} // namespace Velmora::JuceVelmoraLib
