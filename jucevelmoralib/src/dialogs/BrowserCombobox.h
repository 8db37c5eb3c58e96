#pragma once

// The preset browser's editable combobox as the popups see it: a smart component whose editable
// text is a text box child (the first whose name contains "text"), which others may listen to,
// restrict and put into editing. The browser's own combobox derives from it.

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

class TextBox;

class BrowserCombobox : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;

    // Null when it has none.
    virtual TextBox* GetTextBox();
    // Tells its listeners whether its text can be typed now ("TextIsEditable").
    virtual void EmitTextIsEditable(int /*inEditable*/) {}

    // Read and written by the save popup: the type of the sub-type last picked (or under which a new
    // one is typed), the one before it, and whether a new entry is being typed.
    std::string mType;
    std::string mLastType;
    bool mNewEntry = false;
};

} // namespace Velmora::JuceVelmoraLib
