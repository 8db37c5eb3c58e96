#include "jucevelmoralib/src/dialogs/BrowserCombobox.h"

#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

namespace Velmora::JuceVelmoraLib {

TextBox* BrowserCombobox::GetTextBox()
{
    for (const auto& entry : GetChildEntries())
        if (auto* box = dynamic_cast<TextBox*>(entry.mChild.get()); box != nullptr && entry.mName.find("text") != std::string::npos)
            return box;
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
