#include "jucevelmoralib/src/widgets/effects/ModuleManager.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/ModuleManager.cpp"

namespace Velmora::DeclarativeUI {

namespace {

// The location the widget's creation error names.
constexpr std::string_view kModuleManagerSource = VELMORA_LOCATION;

} // namespace

std::unique_ptr<ModuleManager> ModuleManager::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const std::vector<uint32_t> ids = DeclaredParamIds(params);
    if (ids.size() < 2)
        throw CException("Module Manager - This component must contain at least two modules", kModuleManagerSource,
                         __LINE__);
    // A lenient decimal integer, as atoi reads it.
    const int emptyIndex = JuceVelmoraLib::AttributeReader(&inNode, ioShared, false).AtoNumber<int>("empty-index", 0);
    return std::make_unique<ModuleManager>(inName, ioShared.GetParameterControllerGenerator(), ids, emptyIndex);
}

ModuleManager::ModuleManager(const std::string& inName, IParameterControllerGenerator* inGenerator,
                             const std::vector<uint32_t>& inPositionParamIds, int inEmptyIndex)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inPositionParamIds, this),
      mEmptyIndex(inEmptyIndex),
      mPositionParamIds(inPositionParamIds),
      mLastIndexes(inPositionParamIds.size(), inEmptyIndex)
{
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
    RegisterSignal<void(int, int)>("ModuleChanged", e_void_int_int, &mModuleChanged);
}

int ModuleManager::IndexAt(size_t inPosition)
{
    const auto* controller = ControllerOf(*this, mPositionParamIds[inPosition]);
    return controller == nullptr ? -1 : controller->GetIndex();
}

bool ModuleManager::IsSelected(int inModule)
{
    if (inModule == mEmptyIndex)
        return false;
    for (size_t i = 0; i < mPositionParamIds.size(); ++i)
        if (IndexAt(i) == inModule)
            return true;
    return false;
}

void ModuleManager::SetModuleVisible(int inModule, bool inVisible)
{
    if (inModule >= 0 && static_cast<size_t>(inModule) < mModules.size())
        mModules[static_cast<size_t>(inModule)]->setVisible(inVisible);
    mModuleChanged(inModule, inVisible ? 1 : 0);
}

void ModuleManager::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    mModules.clear();
    for (auto* module : SmartChildrenOf(*this))
    {
        module->setAlwaysOnTop(true);
        mModules.push_back(module);
    }
    mPositionWidth = 1.0f / static_cast<float>(mPositionParamIds.size());
    for (const uint32_t id : mPositionParamIds)
        OnParamChanged(id);
    for (size_t m = 0; m < mModules.size(); ++m)
        if (!IsSelected(static_cast<int>(m)))
            SetModuleVisible(static_cast<int>(m), false);
}

void ModuleManager::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    for (size_t m = 0; m < mModules.size(); ++m)
        mModuleChanged(static_cast<int>(m), IsSelected(static_cast<int>(m)) ? 1 : 0);
}

void ModuleManager::OnParamChanged(uint32_t inParamId)
{
    const auto position = std::find(mPositionParamIds.begin(), mPositionParamIds.end(), inParamId);
    if (position == mPositionParamIds.end())
        return;
    const auto p = static_cast<size_t>(position - mPositionParamIds.begin());
    const int a = IndexAt(p);
    const int moduleCount = static_cast<int>(mModules.size());
    // Before the children are known every index is out of range; the build re-reads them.
    if (mModules.empty())
        return;
    if (a != mEmptyIndex && (a < 0 || a > moduleCount - 1))
    {
        // Named as the parameter notification the log's readers know, not this override.
        CLog& log = CLog::GetInstance();
        if (log.IsEnabled("parameters", CLog::kError))
            log.LogWithLocation("parameters", CLog::kError, VELMORA_FILE, __LINE__, "UpdateViewFromModel",
                                "Module Manager - Incorrect index value");
        return;
    }
    const int previous = mLastIndexes[p];
    mLastIndexes[p] = a;
    if (a != mEmptyIndex && a != previous)
    {
        const float empty =
            moduleCount > 1 ? static_cast<float>(mEmptyIndex) / static_cast<float>(moduleCount - 1) : 0.0f;
        for (size_t i = 0; i < mPositionParamIds.size(); ++i)
            if (i != p && IndexAt(i) == a)
            {
                const int32_t slot = GetParamIdxFromId(mPositionParamIds[i]);
                // Not a gesture of the user's: a module sits at one position only.
                GetParamControllerAt(static_cast<size_t>(slot)).SetValue(false, empty);
            }
    }
    if (a != previous && previous != mEmptyIndex)
        SetModuleVisible(previous, false);
    for (size_t i = 0; i < mPositionParamIds.size(); ++i)
    {
        const int m = IndexAt(i);
        if (m == mEmptyIndex || m < 0 || m >= moduleCount)
            continue;
        auto* module = mModules[static_cast<size_t>(m)];
        const int x = static_cast<int>(static_cast<float>(i) * mPositionWidth * static_cast<float>(getWidth()));
        module->setBounds(x, module->getY(), module->getWidth(), module->getHeight());
        if (auto* smart = dynamic_cast<SmartComponent*>(module))
            smart->UpdateRelativePosition();
        SetModuleVisible(m, true);
    }
    repaint();
}

} // namespace Velmora::DeclarativeUI
