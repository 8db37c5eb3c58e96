#pragma once

// A message popup with a status bar (" ProgressBar") and one "Cancel" button: the owner starts the
// bar, shows the popup, and learns from mCancelled whether the user gave up. Message thread only.

#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include <functional>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class IStatusBar;

class ProgressBarPopup : public ATopLevelMessagePopup
{
public:
    static constexpr int kFlags = kDarkeningParent;

    explicit ProgressBarPopup(const std::string& inName);
    ~ProgressBarPopup() override;

    // The creator of "progressbar-popup".
    static std::unique_ptr<ProgressBarPopup> Create(const XmlNode& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);

    void UpdateAfterChildrenLoading() override;
    const std::string& GetPopupTypeName() const override;

    IStatusBar* mProgressBar = nullptr;
    std::function<void()> mCancelCallback;
    bool mCancelled = false;

private:
    bool Cancel();
};

} // namespace Velmora::JuceVelmoraLib
