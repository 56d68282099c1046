// The analytics events whose parameters come from the profile: the level
// events (from the level's record) and the share events ("Level_ID" and
// "TimePlay").
#include <cstdint>
#include <string>

#include <boost/format.hpp>

#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/Profile.h"

// Turns profile data into text parameters and hands them to Send. The menu, failed, restarted and
// stars events all end in OnLevelExit, and the share events in SendShare. OnLevelStart belongs
// before the exit of the same level, because it sets the m_firstExitPending flag that OnLevelExit
// reads and clears. The instance events take their profile from GetProfile, so a front built over
// its own profile reads that one.
Profile& Analytics::GetProfile() const
{
    return m_profile ? *m_profile : Profile::Instance();
}

Analytics::Parameter Analytics::LevelIdParam()
{
    return LevelIdParam(LevelManager::Instance());
}

Analytics::Parameter Analytics::LevelIdParam(const LevelManager& levels)
{
    return {"Level_ID", std::to_string(levels.GetLastCompleted() + 1)};
}

Analytics::Parameter Analytics::TimePlayParam()
{
    return TimePlayParam(Profile::Instance());
}

Analytics::Parameter Analytics::TimePlayParam(Profile& profile)
{
    // Integer division drops the started minute: 179 gives 2, and 59 gives 0.
    const std::uint64_t minutes = profile.TakePlayTime() / 60;
    return {"TimePlay", std::to_string(minutes)};
}

void Analytics::OnLevelStart(int level)
{
    Send("Level_Start", {});
    // If this lookup throws, the plain "Level_Start" has already gone out and the first-exit flag
    // keeps its old value.
    const LevelProfile& record = GetProfile().levels.GetLevelProfile(level);
    const int stars = record.GetStarCount();
    // One or two stars give "NotAll".
    const char* starsText = stars == 0 ? "No" : stars == 3 ? "All" : "NotAll";
    m_firstExitPending = false;
    const char* status = "FirstTime";
    // Completed is tested before played, so a level with both bits reports "Won".
    if (record.HasFlag(LevelProfile::FlagCompleted))
        status = "Won";
    else if (record.HasFlag(LevelProfile::FlagPlayed))
        status = "Other";
    else
        m_firstExitPending = true;
    Send("Level_Start", {{"Stars", starsText}, {"Status", status}, {"Level", std::to_string(level)}});
}

void Analytics::OnLevelExitMenu(int level)
{
    OnLevelExit(level, "Exit", false);
}

void Analytics::OnLevelFailed(int level)
{
    OnLevelExit(level, "Failed", false);
}

void Analytics::OnLevelRestarted(int level)
{
    OnLevelExit(level, "Restarted", false);
}

void Analytics::OnLevelStars(int level)
{
    const LevelProfile& record = GetProfile().levels.GetLevelProfile(level);
    // Two stars give the reason "2Star", and none gives "0Star".
    const std::string reason = (boost::format("%1%Star") % record.GetStarCount()).str();
    OnLevelExit(level, reason, true,
                {{"StarPoints", YesNo(record.HasFlag(LevelProfile::FlagScoreStar))},
                 {"StarTime", YesNo(record.HasFlag(LevelProfile::FlagTimeStar))}});
}

void Analytics::OnLevelExit(int level, const std::string& reason, bool passed, const Parameters& extra)
{
    Parameters parameters{{"Reason", reason}, {"Passed", YesNo(passed)}, {"Level", std::to_string(level)}};
    parameters.insert(parameters.end(), extra.begin(), extra.end());
    Send("Level_Exit", parameters);
    if (m_firstExitPending) {
        // Cleared before sending, so an error thrown by a back end cannot leave the flag armed for
        // a second "Level_FirstExit".
        m_firstExitPending = false;
        Send("Level_FirstExit", parameters);
    }
}

void Analytics::SendShare(const char* event)
{
    Profile& profile = GetProfile();
    // Both parameters come from the same profile; a braced list is evaluated left to right, so the
    // level is read before the play time is folded.
    Send(event, {LevelIdParam(profile.levels), TimePlayParam(profile)});
}

void Analytics::OnEmailInitiated()
{
    SendShare("Email_initiated");
}
void Analytics::OnEmailConfirmed()
{
    SendShare("Email_confirmed");
}
void Analytics::OnEmailCancelled()
{
    SendShare("Email_cancelled");
}
void Analytics::OnFacebookInitiated()
{
    SendShare("Facebook_initiated");
}
void Analytics::OnFacebookConfirmed()
{
    SendShare("Facebook_confirmed");
}
void Analytics::OnFacebookCanceled()
{
    SendShare("Facebook_canceled");
}
void Analytics::OnTwitterInitiated()
{
    SendShare("Twitter_initiated");
}
void Analytics::OnTwitterConfirmed()
{
    SendShare("Twitter_confirmed");
}
void Analytics::OnTwitterCanceled()
{
    SendShare("Twitter_canceled");
}
