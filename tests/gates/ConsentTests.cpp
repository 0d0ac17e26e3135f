/*
 * Runs the consent service against a scripted consent SDK and checks which questions it answers
 * with yes, when the dialog appears and what the ads facade is told. A case usually calls Start,
 * sets the region flags, calls AskConsent and steps frames until the SDK is ready; it then answers
 * the dialog and steps again before reading the results. The controllers hold their state in
 * statics, while the choices lie in a file of the test folder, so one case can act out two runs of
 * the app. The last cases cover the privacy buttons, the policy link and the dialog driven by
 * pointer input.
 */
#include "tests/gates/GatesTestSupport.h"

#include "engine/device/UrlLauncher.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "gates/PrivacyButtons.h"
#include "sdk/consent/StandIn.h"

using namespace gates;
using gatestest::GatesTest;

namespace {

class ConsentTest : public GatesTest {
protected:
    // Installs the consent platform's stand-in and creates the consent service; region detection
    // (started by the service) waits for remote configuration, which these tests never fetch, so
    // each test sets the region itself.
    sdk::consent::StandIn& Start(sdk::consent::StandInSettings settings = {}) {
        // The path is the same for each Start within a case, so a second Start finds the choices
        // kept by the first.
        settings.choicesFile = kittest::TestFolder() / "consent.json";
        auto standIn = std::make_unique<sdk::consent::StandIn>(settings);
        // The pointer is taken before ownership passes to Install. It is good for as long as this
        // SDK object stays installed, and the next Start points it at the new one.
        cmp_ = standIn.get();
        cmp::ConsentManagement::Install(std::move(standIn));
        EXPECT_TRUE(UserConsentController::InitializeService());
        // A second Start would otherwise leave two handlers in place and count a change twice.
        if (!_changed.IsEmpty()) UserConsentController::OnConsentChanged().Remove(_changed);
        _changed = UserConsentController::OnConsentChanged().Add([this] { ++changedCount; });
        Frames(1);
        return *cmp_;
    }
    void Region(std::optional<bool> gdpr, std::optional<bool> ccpa) { ConsentRequirements::SetFlags(gdpr, ccpa); }
    // The handler captures the fixture while the event is reached through a static call, so it
    // must be removed before the fixture is gone. In a case that never calls Start the id is still
    // empty here.
    ~ConsentTest() override { UserConsentController::OnConsentChanged().Remove(_changed); }

    sdk::consent::StandIn* cmp_ = nullptr;
    int changedCount = 0;
    engine::CallbackId _changed;
};

} // namespace

// Start is not called, so no provider exists. The queries must then fall back to no consent and
// empty parameters.
TEST_F(ConsentTest, WithoutAProviderEveryQueryAnswersFalse) {
    EXPECT_FALSE(UserConsentController::IsConsentSet());
    EXPECT_FALSE(UserConsentController::IsConsentAds());
    EXPECT_FALSE(UserConsentController::IsConsentTavrix());
    EXPECT_FALSE(UserConsentController::GetConsentByName("Firebase"));
    EXPECT_FALSE(UserConsentController::GetConsentByVendorID(97));
    EXPECT_TRUE(UserConsentController::GetConsentDataParamsDict().empty());
    EXPECT_EQ(UserConsentController::GetConsentDataParamsUrl(true), "");
}

TEST_F(ConsentTest, OutsideBothRegionsEverythingButAnalyticsIsAcceptedWithoutTheSdk) {
    auto& sdk = Start();
    Region(false, false);
    // No frame is stepped after this call: outside both regions the answer is there when it
    // returns, and the SDK is not even initialised.
    UserConsentController::AskConsent();
    EXPECT_TRUE(UserConsentController::IsConsentSet());
    EXPECT_TRUE(UserConsentController::IsConsentAds());
    EXPECT_TRUE(UserConsentController::IsConsentTavrix());
    // Any name is accepted here, since no list of services was fetched to look it up in. The
    // vendor query below stays false all the same.
    EXPECT_TRUE(UserConsentController::GetConsentByName("Any Service At All"));
    EXPECT_FALSE(UserConsentController::IsConsentAnalytics());
    EXPECT_FALSE(UserConsentController::GetConsentByVendorID(333));
    EXPECT_FALSE(UserConsentController::IsCPPAOptedOut());
    EXPECT_EQ(UserConsentController::GetConsentDataParamsDict(), (kit::UrlParams{{"c_adv", "true"}}));
    EXPECT_EQ(UserConsentController::GetConsentDataParamsUrl(false), "c_adv=true");
    EXPECT_EQ(sdk.InitializeCalls(), 0);
    EXPECT_EQ(sdk.FirstLayerCalls(), 0);
    // The ads facade hears of the change before the event is raised.
    ASSERT_EQ(ads.maxConsent.size(), 1u);
    // The first value is the ads consent and the second the sale opt-out; the US case further down
    // shows the pair reversed.
    EXPECT_EQ(ads.maxConsent[0], std::make_pair(true, false));
    EXPECT_EQ(ads.ateFlagCalls, 1);
    EXPECT_EQ(changedCount, 1);
}

TEST_F(ConsentTest, FirstRunOfAGdprUserShowsTheDialogAndWaitsForTheAnswerAndTheTcfData) {
    auto& sdk = Start();
    Region(true, false);
    UserConsentController::AskConsent();
    Frames(1, 0.05); // the SDK is ready
    EXPECT_EQ(engine::PlayerPrefs::GetInt(UserCentricsController::FirstRunKey, 0), 1);
    // The first run clears the SDK's state once and leaves a mark in the preferences. The
    // later-run case relies on that mark to keep its choices.
    EXPECT_EQ(sdk.ClearCalls(), 1);
    Frames(2, 0.05);
    EXPECT_FALSE(sdk.IsDialogShown()) << "the first layer comes 0.2 s after the SDK is ready";
    // Two frames make 0.1 s, which is short of the delay; these three bring it to 0.25 s and the
    // dialog is up.
    Frames(3, 0.05);
    ASSERT_TRUE(sdk.IsDialogShown());
    EXPECT_FALSE(UserConsentController::IsConsentSet());

    bool ranEarly = false;
    // Registered while the dialog is open, so the action is held back and runs once consent has
    // been set. It captures a local by reference, which is fine because it runs within this test.
    UserConsentController::ExecuteOnReady([&] { ranEarly = true; });
    // Services missing from the answer count as declined. That is why the ads consent fails below
    // although one ad service was accepted.
    sdk.Answer({{"Admob", true}, {"Tavrix GmbH", true}});
    EXPECT_FALSE(sdk.IsDialogShown());
    Frames(3, 0.05);
    EXPECT_TRUE(UserConsentController::IsConsentSet());
    EXPECT_TRUE(ranEarly);
    EXPECT_TRUE(UserConsentController::IsConsentTavrix());
    EXPECT_FALSE(UserConsentController::IsConsentAds()) << "other ad services were declined";
    EXPECT_TRUE(UserConsentController::GetConsentByName("Admob"));
    EXPECT_FALSE(UserConsentController::GetConsentByName("admob")) << "names match exactly";
    EXPECT_TRUE(UserConsentController::GetConsentByVendorID(755));
    EXPECT_FALSE(UserConsentController::GetConsentByVendorID(333));
    // An id that belongs to no known vendor is answered with no instead of an error.
    EXPECT_FALSE(UserConsentController::GetConsentByVendorID(12345));
    EXPECT_TRUE(UserConsentController::GetConsentByVendorName("google"));
    EXPECT_FALSE(UserConsentController::GetConsentByVendorName("Google")) << "the searched name is not lower-cased";
    EXPECT_EQ(UserConsentController::GetConsentDataParamsDict(), (kit::UrlParams{{"c_adv", "false"}}));
    EXPECT_FALSE(UserCentricsController::TCFString().empty());
    // Just a lower bound, because the answer and the vendor data may each raise the event.
    EXPECT_GE(changedCount, 1);
    EXPECT_EQ(ads.maxConsent.back().first, false);

    bool ranLater = false;
    UserConsentController::ExecuteOnReady([&] { ranLater = true; });
    EXPECT_TRUE(ranLater) << "runs at once once consent is set";
}

TEST_F(ConsentTest, ALaterRunOfAGdprUserWithKeptChoicesIsNotAskedAgain) {
    {
        // The inner scope ends the use of this reference before the second Start replaces the SDK
        // object it refers to.
        auto& sdk = Start();
        Region(true, false);
        UserConsentController::AskConsent();
        // Six frames make 0.3 s: one for the SDK to become ready, and the rest to get past the 0.2
        // s before the first layer.
        Frames(6, 0.05);
        sdk.AnswerAcceptAll();
        Frames(3, 0.05);
        ASSERT_TRUE(UserConsentController::IsConsentAds());
    }
    // The next run: a fresh controller over the same kept choices.
    kit::AppInit::Reset();
    // Dropping the statics imitates a new process. The preferences and the choices file are left
    // alone, and they are what tells a later run from a first one.
    UserCentricsController::ResetStatics();
    UserConsentController::ResetStatics();
    auto& sdk = Start();
    Region(true, false);
    UserConsentController::AskConsent();
    Frames(3, 0.05);
    // The counters belong to the SDK object made by the second Start, so the zeros speak for the
    // second run alone.
    EXPECT_EQ(sdk.FirstLayerCalls(), 0);
    EXPECT_EQ(sdk.ClearCalls(), 0);
    EXPECT_TRUE(UserConsentController::IsConsentSet());
    EXPECT_TRUE(UserConsentController::IsConsentAds());
    EXPECT_TRUE(UserConsentController::IsConsentLiveramp()) << "vendor 97 follows the accepted LiveRamp service";
}

TEST_F(ConsentTest, AUsPrivacyUserIsNotAskedAtStartAndTheDoNotSellButtonOpensTheDialog) {
    auto& sdk = Start();
    Region(false, true);
    UserConsentController::AskConsent();
    Frames(3, 0.05);
    EXPECT_EQ(sdk.FirstLayerCalls(), 0);
    EXPECT_TRUE(UserConsentController::IsConsentSet()) << "the SDK's consents are taken as they are";
    EXPECT_FALSE(UserConsentController::IsConsentAds());
    EXPECT_FALSE(UserConsentController::IsCPPAOptedOut()) << "no choice made yet";

    // Opened from a button, the dialog is there at once; the delay of the first layer does not
    // apply.
    UserConsentController::OnClickCPPAButton();
    ASSERT_TRUE(sdk.IsDialogShown());
    sdk.AnswerDenyAll();
    Frames(3, 0.05);
    EXPECT_TRUE(UserConsentController::IsCPPAOptedOut());
    EXPECT_FALSE(UserConsentController::IsConsentLiveramp())
        << "a US user's LiveRamp consent is the opt-out's opposite";
    // Denying everything withdraws the ads consent and sets the opt-out, the opposite of what is
    // sent outside both regions.
    EXPECT_EQ(ads.maxConsent.back(), std::make_pair(false, true));

    // Opens the same dialog from the other button, and accepting there takes the opt-out back.
    UserConsentController::OnClickPrivacyButton();
    sdk.AnswerAcceptAll();
    Frames(3, 0.05);
    EXPECT_FALSE(UserConsentController::IsCPPAOptedOut());
    EXPECT_TRUE(UserConsentController::IsConsentLiveramp());
    EXPECT_TRUE(UserConsentController::IsConsentAds());
}

TEST_F(ConsentTest, ServicesAreClassifiedByNameThenTemplateThenWordAndOtherwiseCountAsAds) {
    Start();
    UserCentricsController* uc = UserCentricsController::instance();
    ASSERT_NE(uc, nullptr);
    struct Case {
        const char* name;
        const char* templateId;
        std::string expectedRow;
        bool isAds;
    };
    // The rows go through the lookup in order: an exact name wins over an unknown template, a
    // known template wins over a changed name, and then a known word inside the name decides. With
    // no match at all the row is empty and the service counts as ads. An empty template id still
    // finds a row, and that one is not ads.
    const Case cases[] = {
        {"Firebase", "whatever", "Firebase", false},
        {"Renamed Analytics", "X5abD8nSKYLKSi", "Flurry Analytics", false},
        {"The Tavrix Platform", "unknown-template", "Tavrix GmbH", false},
        {"Some Vungle Reseller", "unknown-template", "Vungle", true},
        {"Mystery Network", "zzz", "", true},
        {"No Template", "", "Tavrix GmbH", false},
    };
    for (const auto& c : cases) {
        DataProvider row = uc->GetDataProvider({c.name, c.templateId, true, false});
        EXPECT_EQ(row.name, c.expectedRow) << c.name;
        EXPECT_EQ(row.isAds, c.isAds) << c.name;
    }
}

TEST_F(ConsentTest, AnUnknownServiceThatIsDeclinedWithdrawsTheAdsConsent) {
    sdk::consent::StandInSettings settings;
    // One service that no table row knows and one known analytics service, so the two answers
    // below can decline each of them in turn.
    settings.services = {{"Mystery Network", "zzz", false}, {"Firebase", "42vRvlulK96R-F", false}};
    auto& sdk = Start(settings);
    Region(true, false);
    UserConsentController::AskConsent();
    Frames(6, 0.05);
    sdk.Answer({{"Firebase", true}});
    Frames(3, 0.05);
    EXPECT_FALSE(UserConsentController::IsConsentAds());
    UserConsentController::OnClickPrivacyButton();
    // The reverse answer: now the unknown service is accepted and the analytics one, left out, is
    // declined.
    sdk.Answer({{"Mystery Network", true}});
    Frames(3, 0.05);
    EXPECT_TRUE(UserConsentController::IsConsentAds()) << "a declined analytics service leaves ads consented";
}

TEST_F(ConsentTest, AnSdkErrorIsRetriedEverySecondUntilItSucceeds) {
    sdk::consent::StandInSettings settings;
    settings.initializeError = "offline";
    auto& sdk = Start(settings);
    Region(false, true);
    UserConsentController::AskConsent();
    Frames(2, 0.05);
    EXPECT_EQ(sdk.InitializeCalls(), 1);
    // Another 20 frames make one second, just enough for the second attempt. The failure repeats,
    // so consent stays unset.
    Frames(20, 0.05);
    EXPECT_EQ(sdk.InitializeCalls(), 2);
    EXPECT_FALSE(UserConsentController::IsConsentSet());
    sdk.SetInitializeError("");
    // A little over a second, so exactly one more attempt fits in, and this one succeeds.
    Frames(22, 0.05);
    EXPECT_EQ(sdk.InitializeCalls(), 3);
    EXPECT_TRUE(UserConsentController::IsConsentSet());
}

TEST_F(ConsentTest, AskingWhileTheRegionIsUnknownStartsADetectionInsteadOfTheSdk) {
    auto& sdk = Start();
    // Region is not called here, so neither flag is known. Without remote configuration the
    // detection cannot finish, and the region is still not ready after the frames below.
    UserConsentController::AskConsent();
    Frames(3, 0.05);
    EXPECT_EQ(sdk.InitializeCalls(), 0);
    EXPECT_FALSE(ConsentRequirements::IsReady());
    EXPECT_FALSE(UserConsentController::IsConsentSet());
}

TEST_F(ConsentTest, ThePrivacyButtonsFollowTheirRegionAndOpenTheDialog) {
    auto& sdk = Start();
    Region(false, false);
    auto* gdprObject = engine->CreateObject("GdprButton");
    gdprObject->AddComponent<engine::Button>();
    auto* gdpr = gdprObject->AddComponent<GDPRButton>();
    // The panel is assigned before the first frame, in which the component already decides whether
    // to show it.
    gdpr->panel = engine->CreateObject("GdprPanel");
    auto* cppaObject = engine->CreateObject("CppaButton");
    auto* cppaButton = cppaObject->AddComponent<engine::Button>();
    auto* cppa = cppaObject->AddComponent<CPPAButton>();
    cppa->panel = engine->CreateObject("CppaPanel");
    Frames(1, 0.05);
    EXPECT_FALSE(gdpr->panel->ActiveSelf());
    EXPECT_FALSE(cppa->panel->ActiveSelf());
    Region(false, true);
    // The first evaluation was made in the frame above. These 0.2 s stay inside the 0.3 s
    // interval, and the next two frames go beyond it.
    Frames(2, 0.1);
    EXPECT_FALSE(cppa->panel->ActiveSelf()) << "re-evaluated every 0.3 s";
    Frames(2, 0.1);
    EXPECT_TRUE(cppa->panel->ActiveSelf());
    EXPECT_FALSE(gdpr->panel->ActiveSelf());

    UserConsentController::AskConsent();
    Frames(3, 0.05);
    // Raising the event skips the pointer input. The component sits on the same object as the
    // button and is reached through that button's click.
    cppaButton->onClick.Raise();
    EXPECT_TRUE(sdk.IsDialogShown());
}

TEST_F(ConsentTest, ThePrivacyPageIsTheRemoteHttpsPageOrElseTheBuiltInOne) {
    Start();
    struct Case {
        const char* remote;
        std::string opened;
    };
    const std::string builtIn = PrivacyPolicySettings{}.studioPrivacyPolicyUrl; // the company is the studio
    // Only the first address is opened as given. An empty value, plain http, another scheme and a
    // space all lead to the built-in page, and the last row shows that starting with https is not
    // enough either.
    const Case cases[] = {
        {"https://tavrix.example/privacy?lang=en", "https://tavrix.example/privacy?lang=en"},
        {"", builtIn},
        {"http://tavrix.example/privacy", builtIn},
        {"javascript:alert(1)", builtIn},
        {"https://tavrix.example/a b", builtIn},
        {"https://-e/$(reboot)\n", builtIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        // Building the configuration as JSON escapes the special characters, so the line break in
        // the last case reaches the code under test intact.
        Remote(nlohmann::json{{"privacy_policy_url", c.remote}}.dump());
        // With the history emptied on each pass, the comparison below also proves that the click
        // opened exactly one page.
        engine::UrlLauncher::ClearHistory();
        auto* object = engine->CreateObject("PrivacyLink");
        auto* button = object->AddComponent<engine::Button>();
        object->AddComponent<PrivacyPolicyClickable>();
        button->onClick.Raise();
        // Waits for the openers to finish before the history is read.
        engine::UrlLauncher::WaitForOpeners();
        EXPECT_EQ(engine::UrlLauncher::History(), std::vector<std::string>{c.opened});
        engine->Destroy(object);
    }
}

TEST_F(ConsentTest, TheDialogInTheWindowIsAnsweredByItsButtonsAndKeepsTheChoices) {
    auto& sdk = Start();
    Region(true, false);
    UserConsentController::AskConsent();
    Frames(6, 0.05);
    ASSERT_TRUE(sdk.IsDialogShown());
    auto& input = engine::UiSystem::Of(*engine).GetInput();
    // Clicks the centre of a named object. The centre is the mean of two opposite corners, and y
    // is turned over because world coordinates run upwards and window coordinates downwards. Press
    // and release go into separate frames. A failed ASSERT leaves this lambda but not the test.
    auto click = [&](const char* name) {
        engine::GameObject* object = engine->Find(name);
        ASSERT_NE(object, nullptr) << name;
        auto corners = engine::RectTransform::Of(object)->GetWorldCorners();
        const float x = (corners[0].x + corners[2].x) / 2;
        const float y = static_cast<float>(input.ScreenHeight()) - (corners[0].y + corners[2].y) / 2;
        input.PushPointerDown(0, x, y);
        engine->Step(0.05);
        input.PushPointerUp(0, x, y);
        engine->Step(0.05);
    };
    click("DenyAll");
    Frames(3, 0.05);
    EXPECT_FALSE(sdk.IsDialogShown());
    EXPECT_TRUE(UserConsentController::IsConsentSet());
    EXPECT_FALSE(UserConsentController::IsConsentAds());
    // Checked first because the choices are optional and are read through the pointer operator
    // below.
    ASSERT_TRUE(sdk.StoredChoices().has_value());
    EXPECT_FALSE(sdk.StoredChoices()->at("Tavrix GmbH"));
    // Essential services stay accepted even when everything is denied.
    EXPECT_TRUE(sdk.StoredChoices()->at("Usercentrics Consent Management Platform")) << "essential";

    // The privacy button opens it again; one service switched on and saved.
    UserConsentController::OnClickPrivacyButton();
    Frames(1, 0.05); // laid out
    ASSERT_TRUE(sdk.IsDialogShown());
    engine::GameObject* dialog = sdk.DialogObject();
    ASSERT_NE(dialog, nullptr);
    engine::Toggle* tavrix = nullptr;
    // Finds the switch by its label: rfind with position 0 tests whether the text next to the
    // toggle starts with the service's name. If none does, the pointer stays null and the
    // assertion below stops the test.
    for (auto* toggle : engine->FindObjectsOfType<engine::Toggle>())
        if (toggle->GetGameObject().Parent() &&
            toggle->GetGameObject().Parent()->GetComponentInChildren<engine::Text>()->GetText().rfind("Tavrix GmbH",
                                                                                                      0) == 0)
            tavrix = toggle;
    ASSERT_NE(tavrix, nullptr);
    EXPECT_FALSE(tavrix->IsOn()) << "the kept choice";
    // This moves just the switch; the choice is stored when the save button is clicked.
    tavrix->SetIsOn(true);
    click("SaveChoices");
    Frames(3, 0.05);
    EXPECT_FALSE(sdk.IsDialogShown());
    EXPECT_TRUE(sdk.StoredChoices()->at("Tavrix GmbH"));
    EXPECT_TRUE(UserConsentController::IsConsentTavrix());
    // The other services keep their earlier refusal, so accepting this one does not bring the ads
    // consent back.
    EXPECT_FALSE(UserConsentController::IsConsentAds());
}
