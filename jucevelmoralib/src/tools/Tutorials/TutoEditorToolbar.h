#pragma once

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorLook.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoParserImport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {
class VelmoraDialog;
}

namespace Velmora::Tutorials {

class TutoEditorController;

namespace TutoEditor {

class ContentWindow;

// The strip at the top of the tutorial editor: a menu to create, duplicate, load, delete, export and run
// whole tutorials and to import them through the outside parser, the open tutorial's name and Save, and
// the one-off zone migration. Menus, the folder chooser and the import dialog are asynchronous; the
// parser is waited for on a timer (declarative/AsyncModal). Message thread only.
class TutoEditorToolbar : public juce::Component, private juce::Button::Listener
{
public:
    enum Mode : int
    {
        MainMode = 0,
        TitleMode = 1,
        DeleteMode = 2,
    };
    enum MenuResult : int
    {
        kNew = 1,
        kDuplicate = 2,
        kDelete = 3,
        kExport = 4,
        kExportAll = 5,
        kRunTuto = 6,
        kParse = 7,
        kFirstTutorial = 8,
    };

    static constexpr const char* kWrongName = "Wrong character in tutorial name !";
    static constexpr const char* kSkeleton =
        "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>";

    TutoEditorToolbar(TutoEditorController& ioController, ContentWindow* inContent);
    ~TutoEditorToolbar() override;

    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    void SetMode(int inMode);
    int GetMode() const noexcept { return mMode; }

    // The menu's answer (also reached through the menu seam); 0 is a dismissed menu.
    void HandleMenuResult(int inResult);
    // The name entry's "Save"; false when the name is refused and the entry stays open.
    bool ConfirmName();
    // The import dialog's "Parse". The answer reaches inDone once the parser has ended (at once when
    // it cannot start): true closes the dialog, false leaves it open with the message just set.
    void ParseTutorials(JuceVelmoraLib::VelmoraDialog* inDialog, JuceVelmoraLib::ResultDone inDone);
    // Until the parser ends; true once it has (tests call it instead of waiting for the timer).
    bool PollImport();
    // The zone rewrite of every tutorial; nothing without a tutorial action.
    void RunMigration();
    // Export All into the folder, returning the folder written ("" on failure).
    std::string ExportAllInto(const std::string& inFolder);
    bool ExportCurrentInto(const std::string& inFolder);
    // The import dialog, not shown yet; null while an import runs.
    JuceVelmoraLib::VelmoraDialog* CreateParseDialog();
    void SetParserSettings(TutoParserImport::Settings inSettings) { mParserSettings = std::move(inSettings); }

    juce::TextButton& GetMenuButton() noexcept { return mMenuButton; }
    juce::TextButton& GetMigrationButton() noexcept { return mMigrationButton; }
    juce::TextButton& GetSaveButton() noexcept { return mSaveButton; }
    juce::TextButton& GetConfirmSaveButton() noexcept { return mConfirmSaveButton; }
    juce::TextButton& GetCancelButton() noexcept { return mCancelButton; }
    juce::TextButton& GetYesButton() noexcept { return mYesButton; }
    juce::TextButton& GetNoButton() noexcept { return mNoButton; }
    juce::Label& GetTitleLabel() noexcept { return mTitleLabel; }
    juce::Label& GetNameExistsLabel() noexcept { return mNameExistsLabel; }
    juce::TextEditor& GetTitleEditor() noexcept { return mTitleEditor; }
    JuceVelmoraLib::VelmoraDialog* GetParseDialog() const noexcept { return mParseDialog.get(); }
    juce::PopupMenu BuildMenu() const;

private:
    void buttonClicked(juce::Button* inButton) override;
    void ShowMenu();
    void OpenParseDialog();
    void ChooseExportFolder(bool inAll);
    void EndNameEntry();
    void FinishImport(const TutoParserImport::Result& inResult);

    TELookAndFeel mLookAndFeel;
    TutoEditorController* mController;
    ContentWindow* mContent;
    juce::TextButton mMenuButton{"Menu"};
    juce::TextButton mMigrationButton{"Migration"};
    juce::Label mTitleLabel;
    juce::TextButton mSaveButton{"Save"};
    juce::Label mTitlePromptLabel{{}, "Define the tutorial title:"};
    juce::TextEditor mTitleEditor;
    juce::TextButton mConfirmSaveButton{"Save"};
    juce::TextButton mCancelButton{"Cancel"};
    juce::Label mNameExistsLabel{{}, "Name already exists, save under another name."};
    juce::TextButton mYesButton{"Yes"};
    juce::TextButton mNoButton{"No"};
    juce::Label mDeletePromptLabel{{}, "Delete the current tutorial ?"};
    std::unique_ptr<JuceVelmoraLib::VelmoraDialog> mParseDialog;
    juce::Colour mBackgroundColour{0xFF27272Du};
    bool mIsDuplicate = false;
    int mMode = MainMode;
    std::optional<TutoParserImport::Settings> mParserSettings;
    std::unique_ptr<TutoParserImport> mImport;
    // After mImport, whose parser it polls: destroyed first.
    std::unique_ptr<JuceVelmoraLib::PolledWait<TutoParserImport::Result>> mImportWait;
    JuceVelmoraLib::VelmoraDialog* mImportDialog = nullptr;
};

} // namespace TutoEditor

} // namespace Velmora::Tutorials
