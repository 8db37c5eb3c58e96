#include "ParamTexts.h"

#include <charconv>

namespace VelmoraHost {

namespace {

constexpr int kTextLength = 128;
constexpr size_t kProblemsKept = 5;

juce::AudioProcessorParameter* FindNamed(juce::AudioPluginInstance& inInstance, const std::string& inName)
{
    for (auto* parameter : inInstance.getParameters())
        if (parameter->getName(256).toStdString() == inName)
            return parameter;
    return nullptr;
}

std::string Quoted(const std::string& inText)
{
    return "\"" + inText + "\"";
}

std::string TextAt(juce::AudioProcessorParameter& inParameter, float inValue)
{
    return inParameter.getText(inValue, kTextLength).toStdString();
}

// A host shows the unit beside the text: a time's text that names its own unit ("500 ms") must not
// stand beside another one ("s").
bool TimeUnitAgrees(const std::string& inText, const std::string& inLabel)
{
    const size_t space = inText.rfind(' ');
    const std::string unit = space == std::string::npos ? std::string() : inText.substr(space + 1);
    if (unit != "ms" && unit != "s")
        return true;
    return inLabel.empty() || inLabel == unit;
}

} // namespace

bool ParseTextCheck(const std::string& inText, TextCheck& outCheck, std::string& outError)
{
    const juce::StringArray parts = juce::StringArray::fromTokens(juce::String(inText), "|", "");
    std::vector<std::string> fields;
    for (const juce::String& part : parts)
        fields.push_back(part.toStdString());
    if (fields.size() < 3 || fields.size() > 4 || fields[0].empty() || fields[1].empty() || fields[2].empty())
    {
        outError = "--text wants NAME[@VALUE]|LISTED|TYPED[|SHOWN]: " + inText;
        return false;
    }
    TextCheck check;
    check.mName = fields[0];
    if (const size_t at = check.mName.find('@'); at != std::string::npos)
    {
        const std::string value = check.mName.substr(at + 1);
        float number = 0.0f;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size() || !(number >= 0.0f && number <= 1.0f))
        {
            outError = "--text wants a normalised value between 0 and 1 after @: " + inText;
            return false;
        }
        check.mAt = number;
        check.mName.resize(at);
    }
    check.mListed = fields[1];
    check.mTyped = fields[2];
    check.mShown = fields.size() == 4 ? fields[3] : fields[2];
    outCheck = std::move(check);
    return true;
}

std::string RunTextCheck(juce::AudioPluginInstance& ioInstance, const TextCheck& inCheck, std::string& outSeen)
{
    juce::AudioProcessorParameter* parameter = FindNamed(ioInstance, inCheck.mName);
    if (parameter == nullptr)
        return "the instrument has no " + Quoted(inCheck.mName) + " parameter";
    if (inCheck.mAt)
        parameter->setValueNotifyingHost(*inCheck.mAt);
    const std::string listed = parameter->getCurrentValueAsText().toStdString();
    parameter->setValueNotifyingHost(parameter->getValueForText(juce::String(inCheck.mTyped)));
    const std::string shown = parameter->getCurrentValueAsText().toStdString();
    outSeen = Quoted(inCheck.mName) + " listed as " + Quoted(listed) + ", set from " + Quoted(inCheck.mTyped) +
              " shows " + Quoted(shown);
    if (listed != inCheck.mListed)
        return outSeen + "; want it listed as " + Quoted(inCheck.mListed);
    if (shown != inCheck.mShown)
        return outSeen + "; want " + Quoted(inCheck.mShown);
    return {};
}

TextSweep SweepParameterTexts(juce::AudioPluginInstance& ioInstance)
{
    TextSweep sweep;
    for (auto* parameter : ioInstance.getParameters())
    {
        ++sweep.mParameters;
        const std::string name = parameter->getName(256).toStdString();
        for (const float value : {0.0f, 0.5f, 1.0f})
        {
            ++sweep.mTexts;
            const std::string text = TextAt(*parameter, value);
            std::string problem;
            if (text.empty())
                problem = Quoted(name) + " shows no text at " + std::to_string(value);
            else if (const std::string again = TextAt(*parameter, parameter->getValueForText(juce::String(text)));
                     again != text)
                problem = Quoted(name) + " shows " + Quoted(text) + ", which reads back as " + Quoted(again);
            else if (const std::string label = parameter->getLabel().toStdString(); !TimeUnitAgrees(text, label))
                problem = Quoted(name) + " shows " + Quoted(text) + " under the unit " + Quoted(label);
            if (problem.empty())
                continue;
            ++sweep.mProblemCount;
            if (sweep.mProblems.size() < kProblemsKept)
                sweep.mProblems.push_back(problem);
        }
    }
    return sweep;
}

} // namespace VelmoraHost
