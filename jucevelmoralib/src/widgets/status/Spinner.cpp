#include "jucevelmoralib/src/widgets/status/Spinner.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/status/Spinner.cpp"

namespace Velmora::JuceVelmoraLib {

Spinner::Spinner(const std::string& inName, double inPeriodSeconds)
    : SmartComponent(inName),
      mStepRadians(inPeriodSeconds > 0.0
                       ? static_cast<float>(kTurnConstant / static_cast<double>(static_cast<float>(inPeriodSeconds) * 1000.0f))
                       : 0.0f)
{
    RegisterSlot("SetSpinning", DeclarativeUI::e_void_int, std::function<void(int)>([this](int inOn) { SetSpinning(inOn != 0); }));
}

Spinner::~Spinner()
{
    stopTimer();
}

std::unique_ptr<Spinner> Spinner::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                         DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const float period = XMLUtils::GetRequiredFloatAttribute("period", &inNode, reader.GetStyle(), ioShared.GetDoubleConstants(),
                                                             XMLUtils::kNoFloatMaximum, inName);
    // A zero or negative period has no turn to make: the angle would become infinite or NaN.
    if (!(period > 0.0f))
        VELMORA_THROW_FILE("Spinner " + inName + ": period must be positive");
    auto spinner = std::make_unique<Spinner>(inName, period);
    spinner->SetSpinning(reader.StrictFlag("spinning", true));
    return spinner;
}

void Spinner::SetSpinning(bool inOn)
{
    mSpinning = inOn;
    if (!inOn)
    {
        stopTimer();
        GetTextPart().SetRotation(0.0f);
        GetTextPart().SetRotationStyle(TextDrawable::Rotation::Centre);
        return;
    }
    if (isVisible() && !isTimerRunning())
        startTimer(kTickMs);
}

void Spinner::timerCallback()
{
    const float angle = GetTextPart().GetRotation() + mStepRadians;
    GetTextPart().SetRotation(static_cast<float>(std::fmod(static_cast<double>(angle), 6.283185307179586)));
    GetTextPart().SetRotationStyle(TextDrawable::Rotation::Centre);
    repaint();
}

void Spinner::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (mSpinning && isShowing())
        startTimer(kTickMs);
    else
        stopTimer();
}

} // namespace Velmora::JuceVelmoraLib
