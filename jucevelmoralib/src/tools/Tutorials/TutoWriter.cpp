// Saving the tutorial editor's model back into its file, and the model operations the toolbar uses.
// Only what the editor models is rewritten: elements and attributes the loader did not take into the
// model go back into the file unchanged.

#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>
#include <system_error>

namespace Velmora::Tutorials {

namespace {

using XmlNode = rapidxml::xml_node<>;
using XmlAttribute = rapidxml::xml_attribute<>;
using XmlDocument = rapidxml::xml_document<>;

std::string_view AttributeText(const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? xml_tools::ValueOf(*attribute) : std::string_view();
}

std::string JoinNames(const std::vector<std::string>& inNames)
{
    std::string text;
    for (const auto& name : inNames)
    {
        if (name.empty())
            continue;
        if (!text.empty())
            text += ';';
        text += name;
    }
    return text;
}

// The first attribute gets the text; without one a non-empty text becomes a new attribute just before
// the first "text" attribute, or the last.
void SetNamesAttribute(XmlDocument& ioDocument, XmlNode& ioScreen, const char* inName, const std::string& inText)
{
    if (XmlAttribute* existing = ioScreen.first_attribute(inName))
    {
        existing->value(xml_tools::AllocateString(ioDocument, inText), inText.size());
        return;
    }
    if (inText.empty())
        return;
    XmlAttribute* added =
        xml_tools::AllocateCopiedAttribute(ioDocument, inName, std::strlen(inName), inText.data(), inText.size());
    if (XmlAttribute* text = ioScreen.first_attribute("text"))
        ioScreen.insert_attribute(text, added);
    else
        ioScreen.append_attribute(added);
}

XmlNode* NewChild(XmlDocument& ioDocument, XmlNode& ioParent, const char* inName)
{
    XmlNode* child =
        xml_tools::AllocateCopiedNode(ioDocument, rapidxml::node_element, inName, std::strlen(inName), nullptr, 0);
    ioParent.append_node(child);
    return child;
}

void AddValue(XmlDocument& ioDocument, XmlNode& ioNode, const char* inName, std::string_view inValue)
{
    xml_tools::AddAttribute(ioDocument, ioNode, inName, inValue);
}

// Attributes of an element the writer replaces that it does not write itself, carried over after its own.
void CopyOtherAttributes(XmlDocument& ioDocument, const XmlNode* inFrom, XmlNode& ioTo,
                         std::initializer_list<std::string_view> inWritten)
{
    if (inFrom == nullptr)
        return;
    for (const XmlAttribute* attribute = inFrom->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const auto name = xml_tools::NameOf(*attribute);
        if (std::find(inWritten.begin(), inWritten.end(), name) == inWritten.end())
            AddValue(ioDocument, ioTo, std::string(name).c_str(), xml_tools::ValueOf(*attribute));
    }
}

// The loader's own criteria: what it took into the model is rewritten, anything else stays.
bool IsModelledSignal(const XmlNode& inSignal)
{
    const auto slot = AttributeText(inSignal, "slot");
    return inSignal.first_attribute("dest") != nullptr && inSignal.first_attribute("slot") != nullptr &&
           DeclarativeUI::Vocabulary::SwitchNumber(slot).has_value();
}

int32_t StyleIdOf(std::string_view inName)
{
    return GetTutoTextKind(inName);
}

const char* BodyTextAttribute(int32_t inStyle)
{
    return inStyle == static_cast<int32_t>(TutoTextKind::Image) ? "path" : "text";
}

bool IsModelledBody(const XmlNode& inBody)
{
    if (inBody.first_attribute("style") == nullptr)
        return false;
    const int32_t style = StyleIdOf(AttributeText(inBody, "style"));
    return style >= 0 && inBody.first_attribute(BodyTextAttribute(style)) != nullptr;
}

bool IsModelledZone(const XmlNode& inZone)
{
    return inZone.first_attribute("x") != nullptr && inZone.first_attribute("y") != nullptr &&
           inZone.first_attribute("w") != nullptr && inZone.first_attribute("h") != nullptr;
}

// Takes the modelled children of that name out of the element, in document order; the others stay.
std::vector<XmlNode*> TakeModelledChildren(XmlNode& ioScreen, const char* inName, bool (*inModelled)(const XmlNode&))
{
    std::vector<XmlNode*> taken;
    for (XmlNode* child = ioScreen.first_node(inName); child != nullptr;)
    {
        XmlNode* next = child->next_sibling(inName);
        if (inModelled(*child))
        {
            ioScreen.remove_node(child);
            taken.push_back(child);
        }
        child = next;
    }
    return taken;
}

// The first element not used yet that matches; it is then used.
template <class Match> const XmlNode* TakeMatch(std::vector<XmlNode*>& ioElements, Match inMatch)
{
    for (auto& element : ioElements)
        if (element != nullptr && inMatch(*element))
        {
            const XmlNode* found = element;
            element = nullptr;
            return found;
        }
    return nullptr;
}

int ScaledBack(int inValue, float inFactor)
{
    const float value = static_cast<float>(inValue) * inFactor;
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

void AppendEscaped(std::string& ioText, std::string_view inValue)
{
    for (const char c : inValue)
        switch (c)
        {
        case '&':
            ioText += "&amp;";
            break;
        case '<':
            ioText += "&lt;";
            break;
        case '>':
            ioText += "&gt;";
            break;
        case '"':
            ioText += "&quot;";
            break;
        case '\n':
            ioText += "&#10;";
            break;
        default:
            ioText += c;
        }
}

// Where the start tag that opens at inOpen ends: the position of its ">", quoted values skipped;
// npos when the text ends first or another tag opens.
size_t EndOfStartTag(const std::string& inText, size_t inOpen)
{
    char quote = 0;
    for (size_t i = inOpen + 1; i < inText.size(); ++i)
    {
        const char c = inText[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i;
        else if (c == '<')
            return std::string::npos;
    }
    return std::string::npos;
}

} // namespace

namespace TutoEditor {

void StepController::WriteComponentsAndListeners(XmlDocument& ioDocument, float inScale) const
{
    if (mScreenNode == nullptr)
        return;
    XmlNode& screen = *mScreenNode;
    // Every one: a later "focus" left on the element would replace a list at the next reading.
    while (XmlAttribute* focus = screen.first_attribute("focus"))
        screen.remove_attribute(focus);
    SetNamesAttribute(ioDocument, screen, "components", JoinNames(mComponents));
    SetNamesAttribute(ioDocument, screen, "listeners", JoinNames(mListeners));

    auto signals = TakeModelledChildren(screen, "signal", IsModelledSignal);
    for (const auto& signalEntry : mSignals)
    {
        const std::string& dest = signalEntry.first;
        const int32_t slot = signalEntry.second;
        const std::string_view slotName = DeclarativeUI::Vocabulary::SwitchName(slot);
        if (slotName.empty())
        {
            VLOG("gui", CLog::kWarning, "[StepController::WriteComponentsAndListeners] Slot not found : ", slot);
            continue;
        }
        const XmlNode* was =
            TakeMatch(signals, [&](const XmlNode& inOld) { return AttributeText(inOld, "dest") == dest; });
        XmlNode* signal = NewChild(ioDocument, screen, "signal");
        AddValue(ioDocument, *signal, "dest", dest);
        AddValue(ioDocument, *signal, "slot", slotName);
        // A value the file gave is kept; the editor's signals switch, with 1.
        const XmlAttribute* value = was != nullptr ? was->first_attribute("value") : nullptr;
        AddValue(ioDocument, *signal, "value", value != nullptr ? xml_tools::ValueOf(*value) : std::string_view("1"));
        CopyOtherAttributes(ioDocument, was, *signal, {"dest", "slot", "value"});
    }

    auto bodies = TakeModelledChildren(screen, "body", IsModelledBody);
    for (const auto& item : mBodyItems)
    {
        if (item.mStyleId < 0 || static_cast<size_t>(item.mStyleId) >= kTutoTextKindWords.size())
        {
            VLOG("gui", CLog::kWarning,
                 "[StepController::WriteComponentsAndListeners] Style not found : ", item.mStyleId);
            continue;
        }
        const char* textName = BodyTextAttribute(item.mStyleId);
        const std::string_view styleName = kTutoTextKindWords[static_cast<size_t>(item.mStyleId)];
        const XmlNode* was = TakeMatch(
            bodies, [&](const XmlNode& inOld)
            { return AttributeText(inOld, "style") == styleName && AttributeText(inOld, textName) == item.mText; });
        XmlNode* body = NewChild(ioDocument, screen, "body");
        AddValue(ioDocument, *body, textName, item.mText);
        AddValue(ioDocument, *body, "style", styleName);
        CopyOtherAttributes(ioDocument, was, *body, {textName, "style"});
    }

    auto zones = TakeModelledChildren(screen, "zone", IsModelledZone);
    const float factor = 1.0f / (inScale > 0.0f && std::isfinite(inScale) ? inScale : 1.0f);
    for (const auto& zone : mZones)
    {
        const XmlNode* was = zone.mId.empty() ? nullptr
                                              : TakeMatch(zones, [&](const XmlNode& inOld)
                                                          { return AttributeText(inOld, "id") == zone.mId; });
        XmlNode* element = NewChild(ioDocument, screen, "zone");
        const auto& rect = zone.mScaledRect;
        AddValue(ioDocument, *element, "x", std::to_string(ScaledBack(rect.getX(), factor)));
        AddValue(ioDocument, *element, "y", std::to_string(ScaledBack(rect.getY(), factor)));
        AddValue(ioDocument, *element, "w", std::to_string(ScaledBack(rect.getWidth(), factor)));
        AddValue(ioDocument, *element, "h", std::to_string(ScaledBack(rect.getHeight(), factor)));
        AddValue(ioDocument, *element, "id", zone.mId);
        const std::string parent =
            zone.mParentComponent != nullptr ? zone.mParentComponent->getName().toStdString() : zone.mParent;
        if (zone.mParentComponent != nullptr || !zone.mParent.empty())
        {
            AddValue(ioDocument, *element, "parent", parent);
            AddValue(ioDocument, *element, "offset-y", std::to_string(zone.mOffsetY));
        }
        CopyOtherAttributes(ioDocument, was, *element, {"x", "y", "w", "h", "id", "parent", "offset-y"});
    }
}

} // namespace TutoEditor

bool TutoEditorController::WriteTutoFile()
{
    std::error_code error;
    const auto status = std::filesystem::status(mTutoPath, error);
    if (mTutoPath.empty() || error || !std::filesystem::exists(status) || mDocument == nullptr)
        return false;
    if (mReadFailed)
    {
        VLOG("gui", CLog::kError, "[WriteTutoFile] Not saved: the tutorial ", mTutoPath,
             " could not be read, and is left as it is");
        return false;
    }
    ResolveZoneParents();
    const float scale = mZoneSelection != nullptr ? mZoneSelection->GetScale() : mScale;
    for (const auto& step : mSteps)
        // A step whose screen left the document has nothing to write into.
        if (step.mScreenNode != nullptr && (mRootNode == nullptr || step.mScreenNode->parent() == mRootNode))
            step.WriteComponentsAndListeners(*mDocument, scale);
    if (!xml_tools::SaveDocument(mTutoPath, mDocument.get()))
    {
        VLOG("gui", CLog::kError, "[WriteTutoFile] Could not write the tutorial ", mTutoPath);
        return false;
    }
    return true;
}

void TutoEditorController::SetTutoAction(TutorialAction* inAction)
{
    mTutoAction = inAction;
    if (inAction == nullptr)
        return;
    std::vector<std::string> paths;
    for (const auto& [path, name] : inAction->GetTutorialFiles())
        paths.push_back(path);
    mTutorialPaths = std::move(paths);
}

void TutoEditorController::SaveTuto()
{
    if (!mIsLoaded)
        return;
    WriteTutoFile();
    if (mTutoAction == nullptr)
        return;
    mTutoAction->ReloadTutorials();
    SetTutoAction(mTutoAction);
    // The reread list may hold the file at another place, or not at all: then there is nothing to run.
    const auto found = std::find(mTutorialPaths.begin(), mTutorialPaths.end(), mTutoPath);
    mTutoIndex = found != mTutorialPaths.end() ? std::optional<size_t>(found - mTutorialPaths.begin()) : std::nullopt;
    mTutoAction->CloseTuto();
    if (mTutoIndex && *mTutoIndex < mTutoAction->GetTutorials().size())
        mTutoAction->LoadTuto(static_cast<int32_t>(*mTutoIndex));
}

void TutoEditorController::LoadTutoFromName(const std::string& inName)
{
    if (mTutoAction == nullptr)
    {
        VLOG("gui", CLog::kError, "[LoadTutoFromName] mTutoAction is null");
        return;
    }
    const auto files = mTutoAction->GetTutorialFiles();
    if (files.empty())
        return;
    const int32_t id = mTutoAction->GetTutoIdFromName(inName);
    const size_t row = id >= 0 && static_cast<size_t>(id) < files.size() ? static_cast<size_t>(id) : 0;
    LoadTutoFromPath(files[row].first);
}

void TutoEditorController::DiscardTuto()
{
    mSteps.clear();
    mCurrentStep.reset();
    mSignalRows.clear();
    mTutoPath.clear();
    mTutoIndex.reset();
    mRootNode = nullptr;
    mDocument = std::make_unique<rapidxml::xml_document<>>();
    mDocumentText.clear();
    mIsLoaded = false;
    ShowCurrentZones();
    TellObservers();
}

void TutoEditorController::MigrateZonesInText(std::string& ioText, size_t inStart) const
{
    if (mZoneSelection != nullptr)
        MigrateZonesInText(ioText, inStart, mZoneSelection->GetZones());
}

void TutoEditorController::MigrateZonesInText(std::string& ioText, size_t inStart, const std::vector<TutoZone>& inZones)
{
    static constexpr std::string_view kOpen = "<zone ";
    if (ioText.empty() || inStart >= ioText.size())
        return;
    size_t pos = ioText.find(kOpen, inStart);
    for (const auto& zone : inZones)
    {
        if (pos == std::string::npos)
            return;
        if (zone.mParentComponent != nullptr && zone.mParent.empty())
        {
            // Only an empty element is rewritten; its end is found without leaving its own tag.
            const size_t close = EndOfStartTag(ioText, pos);
            if (close != std::string::npos && ioText[close - 1] == '/')
            {
                std::string element = "<zone ";
                const auto add = [&](const char* inName, std::string_view inValue, bool inFirst = false)
                {
                    if (!inFirst)
                        element += ' ';
                    element += inName;
                    element += "=\"";
                    AppendEscaped(element, inValue);
                    element += '"';
                };
                add("x", std::to_string(zone.mRect.getX()), true);
                add("y", std::to_string(zone.mRect.getY()));
                add("w", std::to_string(zone.mRect.getWidth()));
                add("h", std::to_string(zone.mRect.getHeight()));
                add("id", zone.mId);
                add("parent", zone.mParentComponent->getName().toStdString());
                add("offset-y", std::to_string(zone.mOffsetY));
                element += " /";
                ioText.replace(pos, close - pos, element);
            }
        }
        pos = ioText.find(kOpen, pos + kOpen.size());
    }
}

std::string TutoEditorController::MakeDateStamp(std::time_t inTime)
{
    std::tm local{};
    if (::localtime_r(&inTime, &local) == nullptr)
        return {};
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, "%d-%B_%H-%M-%S");
    return text.str();
}

std::string TutoEditorController::MakeDateStamp() const
{
    return MakeDateStamp(mClock ? mClock() : std::time(nullptr));
}

} // namespace Velmora::Tutorials
