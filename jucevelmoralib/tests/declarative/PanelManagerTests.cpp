// The envelope and MSEG panel managers built from action descriptions over panels of the root,
// driven by their parameters.

#include "jucevelmoralib/src/declarative/PanelManagers.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class PanelManagers : public Testing::ActionFixture
{
protected:
    PanelManagers()
    {
        root.setBounds(0, 0, 100, 100);
        // A panel inside another checks the recursive look-up.
        auto holderOwned = std::make_unique<SmartComponent>("holder");
        auto* holder = holderOwned.get();
        holder->setBounds(0, 0, 50, 50);
        root.AddSmartChild(std::move(holderOwned));
        for (const char* name : {"A", "B", "C", "D", "E"})
        {
            auto panelOwned = std::make_unique<SmartComponent>(name);
            auto* panel = panelOwned.get();
            panel->setBounds(0, 0, 10, 10);
            holder->AddSmartChild(std::move(panelOwned));
            panel->setVisible(true);
        }
    }

    // Parameter ids 1.. with the given value counts, all at 0.
    void Parameters(const std::vector<int>& inItems)
    {
        for (size_t i = 0; i < inItems.size(); ++i)
            builder.generator.mParams[static_cast<uint32_t>(i + 1)] =
                Testing::FakeParameter("p", std::vector<std::string>(static_cast<size_t>(inItems[i]), "x"));
    }

    void Set(IViewControlled& ioView, uint32_t inId, float inValue)
    {
        builder.generator.mParams[inId].mValue = inValue;
        ioView.OnParamChanged(inId);
    }

    template <class Action> Action& Build(const std::string& inXml) { return BuildAction<Action>(inXml); }

    std::string Shown(const char* inNames)
    {
        std::string text;
        for (const char* name = inNames; *name != '\0'; ++name)
            text += root.GetChild(std::string(1, *name))->isVisible() ? '1' : '0';
        return text;
    }
};

TEST_F(PanelManagers, TheSelectedEnvelopesModePicksThePanel)
{
    Parameters({3, 3, 3});
    auto& manager = Build<EnvelopePanelManager>(
        R"(<envelopepanelmanager title="m" nb-env="2"><multiple_params param="1"/><multiple_params param="2"/><multiple_params param="3"/>
        <panel name="A"/><panel name="B"/><panel name="C"/></envelopepanelmanager>)");
    // The selector at 0 applies its own index as the mode.
    manager.onAllGUILoaded();
    EXPECT_EQ(Shown("ABC"), "100");

    Set(manager, 3, 1.0f);
    EXPECT_EQ(Shown("ABC"), "100");
    Set(manager, 1, 1.0f);
    EXPECT_EQ(manager.GetSelectedEnvelope(), 1);
    EXPECT_EQ(Shown("ABC"), "001");
    // Envelope 1's mode is ignored until the selector selects it again.
    Set(manager, 2, 0.5f);
    EXPECT_EQ(Shown("ABC"), "001");
    Set(manager, 1, 0.5f);
    EXPECT_EQ(Shown("ABC"), "010");
    EXPECT_EQ(manager.GetCurrentMode(), 1);
    Set(manager, 2, 0.0f);
    EXPECT_EQ(Shown("ABC"), "100");
}

TEST_F(PanelManagers, PanelsAreShownAndHiddenThroughTheirOwnShowAndHide)
{
    auto countedOwned = std::make_unique<Testing::CountingShowHide>("F");
    auto* counted = countedOwned.get();
    root.AddSmartChild(std::move(countedOwned));
    Parameters({2, 2});
    auto& manager = Build<MsegPanelManager>(
        R"(<msegpanelmanager title="m" nb-envs="1"><multiple_params param="1"/><multiple_params param="2"/>
        <panel name="A"/><panel name="F"/></msegpanelmanager>)");
    Set(manager, 1, 1.0f);
    EXPECT_EQ(counted->mHides, 1);
    Set(manager, 2, 1.0f);
    EXPECT_EQ(counted->mShows, 1);
    Set(manager, 2, 0.0f);
    EXPECT_EQ(counted->mHides, 2);
}

TEST_F(PanelManagers, TheMsegManagerSwitchesPanelsAndPresets)
{
    Parameters({2, 2});
    auto& manager = Build<MsegPanelManager>(
        R"(<msegpanelmanager title="m" nb-envs="1"><multiple_params param="1"/><multiple_params param="2"/>
        <panel name="A"/><panel name="B"/><presets name="C"/></msegpanelmanager>)");
    Set(manager, 1, 1.0f);
    Set(manager, 2, 1.0f);
    EXPECT_TRUE(manager.IsOn());
    EXPECT_EQ(Shown("ABC"), "010");
    Set(manager, 2, 0.0f);
    EXPECT_EQ(Shown("ABC"), "101");
}

TEST_F(PanelManagers, TheEnvelopeTabGroupSplitsItsThirdModeBySync)
{
    Parameters({3, 2});
    auto& group = Build<EnvelopeTabbedGroup>(
        R"(<env_tabbed_group title="g"><multiple_params param="1"/><multiple_params param="2"/>
        <envelope component="A"/><envelope component="B"/><envelope component="C"/><envelope component="D"/>
        </env_tabbed_group>)");
    group.onAllGUILoaded();
    EXPECT_EQ(Shown("ABCD"), "1000");
    Set(group, 2, 1.0f);
    Set(group, 1, 1.0f);
    EXPECT_EQ(Shown("ABCD"), "0001");
    EXPECT_EQ(group.GetCurrentTab(), 3);
    Set(group, 2, 0.0f);
    EXPECT_EQ(Shown("ABCD"), "0010");
    Set(group, 1, 0.5f);
    EXPECT_EQ(Shown("ABCD"), "0100");

    // Without the sync parameter: one parameter, three panels.
    auto& plain = Build<EnvelopeTabbedGroup>(R"(<env_tabbed_group title="h" synced-param="false" param="1">
        <envelope component="A"/><envelope component="B"/><envelope component="E"/></env_tabbed_group>)");
    Set(plain, 1, 1.0f);
    EXPECT_EQ(Shown("ABE"), "001");
}

TEST_F(PanelManagers, CreationChecks)
{
    Parameters({3, 3, 3});
    builder.GetShared().GetStringConstants()["PANEL"] = "A";
    builder.GetShared().GetDoubleConstants()["COUNT"] = 1.0;
    const std::vector<std::pair<std::string, std::string>> cases = {
        // "nb-envs" is an integer as atoi reads it, with no bound of its own; panel names are taken
        // as written.
        {R"(<msegpanelmanager title="x" nb-envs="2000000" param="1"/>)",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 2000001, actual : 1"},
        {R"(<msegpanelmanager title="x" nb-envs="3px" param="1"/>)",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 4, actual : 1"},
        {R"(<msegpanelmanager title="x" param="1"><panel name="${PANEL}"/></msegpanelmanager>)",
         "[Mseg Panel Manager] Component ${PANEL} does not exist."},
        {R"(<envelopepanelmanager title="x" nb-env="2"><multiple_params param="1"/><multiple_params param="2"/></envelopepanelmanager>)",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 2"},
        {R"(<envelopepanelmanager title="x" param="1"><panel name="A"/><panel name="B"/><panel name="C"/><panel name="D"/></envelopepanelmanager>)",
         "[Envelope Panel Manager] Trying to have more than 3 panels."},
        {R"(<envelopepanelmanager title="x" param="1"><panel name="Z"/></envelopepanelmanager>)",
         "[Env Panel Manager] Component Z does not exist."},
        {R"(<msegpanelmanager title="x" param="1"><panel name="A"/><panel name="B"/><panel name="C"/></msegpanelmanager>)",
         "[Envelope Panel Manager] Trying to have more than 2 panels."},
        {R"(<msegpanelmanager title="x" param="1"><presets name="A"/><presets name="B"/><presets name="C"/></msegpanelmanager>)",
         "[Envelope Panel Manager] Trying to have more than 2 presets."},
        {R"(<msegpanelmanager title="x" param="1"><presets name="Z"/></msegpanelmanager>)",
         "[Mseg Panel Manager] Component Z does not exist."},
        {R"(<env_tabbed_group title="x" param="1"/>)",
         "[Envelope tabbed group] Wrong number of parameters, expected : 2, actual : 1"},
        {R"(<env_tabbed_group title="x" synced-param="0"><multiple_params param="1"/><multiple_params param="2"/></env_tabbed_group>)",
         "[Envelope tabbed group] Wrong number of parameters, expected : 1, actual : 2"},
        {R"(<env_tabbed_group title="x" synced-param="0" param="1"><envelope component="Z"/></env_tabbed_group>)",
         "[EnvTabbedGroup] Component Z does not exist."},
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build<ISmartComponentListener>(xml); }), expected) << xml;
    // Each error names its own action's source path.
    const std::vector<std::pair<std::string, std::string>> locations = {
        {"<envelopepanelmanager", "jucevelmoralib/src/actions/EnvelopePanelManager"},
        {"<msegpanelmanager", "jucevelmoralib/src/actions/MsegPanelManager"},
        {"<env_tabbed_group", "jucevelmoralib/src/actions/EnvelopeTabbedGroup"},
    };
    for (const auto& [xml, expected] : cases)
        for (const auto& [tag, location] : locations)
            if (xml.starts_with(tag))
                try
                {
                    Build<ISmartComponentListener>(xml);
                    ADD_FAILURE() << xml;
                }
                catch (const CException& inError)
                {
                    EXPECT_EQ(inError.GetLocation(), location) << xml;
                }
    // A numeric constant is no integer to atoi: no envelope, so the one parameter is the selector.
    EXPECT_NO_THROW(Build<ISmartComponentListener>(R"(<msegpanelmanager title="y" nb-envs="COUNT" param="1"/>)"));
}

} // namespace
