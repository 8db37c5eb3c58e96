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
};

} // namespace Velmora::JuceVelmoraLib
