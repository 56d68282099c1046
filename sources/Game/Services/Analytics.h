#pragma once
// The game's analytics front: every event the game reports (levels started,
// left, lost and won, the end of the tutorial levels, share actions) is built
// here as a name with an ordered list of text parameters and handed to each
// registered back end in turn. The game registers no back end, so by default
// each event is built (its parameters computed, play time folded) and then
// dropped. Main thread only.
//
// The front itself (Analytics.cpp) needs no profile, so the catalogue can
// send "Tutorial_Complete" through it; the events built from the profile's
// records are in AnalyticsProfileEvents.cpp.
//
// The one piece of state: whether the level now being played was started
// for the first time. Starting such a level arms it; the first exit after
// that start (any reason) sends "Level_FirstExit" after its "Level_Exit" and
// disarms it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vexo/singleton.h"

class AnalyticsBackend;
class LevelManager;
class Profile;

class Analytics : public vexo::Singleton<Analytics> {
public:
    // One parameter: (name, value), both texts.
    using Parameter = std::pair<std::string, std::string>;
    using Parameters = std::vector<Parameter>;

    // The process-wide front (Instance()) reads the process-wide profile at
    // each event that needs it. Tests make their own over a profile of theirs.
    Analytics();
    explicit Analytics(Profile& profile);
    ~Analytics() override;

    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Hands the event to every back end, in the order they were added. An
    // error inside a back end passes to the caller.
    void Send(const std::string& event, const Parameters& parameters);

    // Appends a back end, owned from now on; the game adds none.
    void AddBackend(std::unique_ptr<AnalyticsBackend> backend);
    // Takes a back end out of the list and hands it back (null when it is
    // not listed), so that a test can unplug what it plugged into the
    // process-wide front.
    std::unique_ptr<AnalyticsBackend> RemoveBackend(AnalyticsBackend* backend);
    std::size_t BackendCount() const { return m_backends.size(); }

    // "Level_Start" with no parameters, then "Level_Start" with "Stars",
    // "Status" and "Level" from the level's record as it is now. A level
    // with neither its completed nor its played bit is "FirstTime" and arms
    // the first-exit event; any other start disarms it. A number without a
    // record throws as LevelManager::GetLevelProfile does.
    void OnLevelStart(int level);
    // OnLevelExit with the reasons "Exit", "Failed" and "Restarted", not
    // passed, no extra parameters.
    void OnLevelExitMenu(int level);
    void OnLevelFailed(int level);
    void OnLevelRestarted(int level);
    // After a recorded win: OnLevelExit with the reason "<stars>Star",
    // passed, and "StarPoints" and "StarTime" from the score-star and
    // time-star bits of the level's record.
    void OnLevelStars(int level);
    // "Level_Exit" with "Reason", "Passed", "Level", then the extras; when
    // armed, also "Level_FirstExit" with the same list (and disarms).
    void OnLevelExit(int level, const std::string& reason, bool passed, const Parameters& extra = {});

    void OnTutorialComplete();      // "Tutorial_Complete"
    void OnGameStartAfterVictory(); // "Game_Start_After_Victory"

    // The share events: each carries "Level_ID" and "TimePlay", computed
    // when it is raised (which folds the profile's pending play time).
    void OnEmailInitiated();    // "Email_initiated"
    void OnEmailConfirmed();    // "Email_confirmed"
    void OnEmailCancelled();    // "Email_cancelled"
    void OnFacebookInitiated(); // "Facebook_initiated"
    void OnFacebookConfirmed(); // "Facebook_confirmed"
    void OnFacebookCanceled();  // "Facebook_canceled"
    void OnTwitterInitiated();  // "Twitter_initiated"
    void OnTwitterConfirmed();  // "Twitter_confirmed"
    void OnTwitterCanceled();   // "Twitter_canceled"

    // "yes" or "no".
    static const char* YesNo(bool value);
    // "Level_ID": the number of the highest completed level + 1, the level
    // the player would play next.
    static Parameter LevelIdParam();
    static Parameter LevelIdParam(const LevelManager& levels);
    // "TimePlay": the whole minutes of total play time, rounded down; folds
    // the profile's pending play time.
    static Parameter TimePlayParam();
    static Parameter TimePlayParam(Profile& profile);

    // Whether the next exit sends "Level_FirstExit".
    bool IsFirstExitPending() const { return m_firstExitPending; }

private:
    // Sends the event with "Level_ID" and "TimePlay".
    void SendShare(const char* event);
    // The profile the events read: the given one, else the process-wide one.
    Profile& GetProfile() const;

    std::vector<std::unique_ptr<AnalyticsBackend>> m_backends;
    bool m_firstExitPending = false;
    Profile* m_profile = nullptr; // null: the process-wide profile
};

// An analytics service plugged into the front.
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    // One event with its parameters in order.
    virtual void SendEvent(const std::string& event, const Analytics::Parameters& parameters) = 0;
};
