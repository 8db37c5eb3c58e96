#pragma once

// Steps a discrete parameter by a fixed number of values per click ("circularbutton"), wrapping or
// stopping at the ends and passing over skipped values. It shows only its pressed look.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <unordered_set>

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   uint32_t inParamId);
    ~CircularButton() override;

    static std::unique_ptr<CircularButton> Create(const XmlNode& inNode, const std::string& inName,
                                                  IMidiAssignmentManager* inMidiManager,
                                                  DeclarativeUI::SShared& ioShared);

    // One click's move of the parameter, inside one edit gesture.
    void StepValue();
    // Parameter changes from elsewhere change nothing here.
    virtual void OnParameterUpdate() {}
    void OnParamChanged(uint32_t) override { OnParameterUpdate(); }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    int32_t mStep = 1;
    bool mWrap = true;
    std::unordered_set<int32_t> mSkipped;

protected:
    DeclarativeUI::MidiAssignable* GetMainLearnRecord() override { return GetLearnRecord(GetMainParamId()); }

private:
    bool mMouseDownTaken = false;
};

} // namespace Velmora::JuceVelmoraLib
