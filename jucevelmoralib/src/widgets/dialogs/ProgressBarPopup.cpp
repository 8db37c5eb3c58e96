#include "jucevelmoralib/src/widgets/dialogs/ProgressBarPopup.h"

#include "jucevelmoralib/src/widgets/StatusBar.h"

#include "basictools/CException.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/dialogs/ProgressBarPopup.cpp"

namespace Velmora::JuceVelmoraLib {

ProgressBarPopup::ProgressBarPopup(const std::string& inName) : ATopLevelMessagePopup(inName, kFlags) {}

ProgressBarPopup::~ProgressBarPopup() = default;

std::unique_ptr<ProgressBarPopup> ProgressBarPopup::Create(const XmlNode& inNode, const std::string& inName,
                                                           DeclarativeUI::SShared& ioShared)
{
    return MakeFromXML<ProgressBarPopup>(inNode, inName, ioShared);
}

void ProgressBarPopup::UpdateAfterChildrenLoading()
{
    ATopLevelMessagePopup::UpdateAfterChildrenLoading();
    mProgressBar = dynamic_cast<IStatusBar*>(GetChild(getName().toStdString() + " ProgressBar"));
    // The line this build error has always been reported at.
    constexpr int kProgressBarLine = 37;
    if (mProgressBar == nullptr)
        throw CException("Missing mandatory ProgressBar in ProgressBarPopup", VELMORA_LOCATION, kProgressBarLine);
    // The action hides the popup itself: the button must not close it a second time.
    SetButton(
        0, "Cancel", [this] { return Cancel(); }, true, false);
}

bool ProgressBarPopup::Cancel()
{
    mCancelled = true;
    if (mCancelCallback)
        mCancelCallback();
    Hide();
    return true;
}

const std::string& ProgressBarPopup::GetPopupTypeName() const
{
    static const std::string sName = "ProgressBarPopup";
    return sName;
}

} // namespace Velmora::JuceVelmoraLib
