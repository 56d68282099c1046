#pragma once
// What a level needs of the game screen it lives in: whether the screen is
// paused, the call that tells the goal reached (the win is the player's from
// then on: the game screen records it and saves the profile before the end
// sequence plays), and the call that ends the level's play (the screen then
// saves the profile and opens its finish or loss window).
class LevelScreen {
public:
    virtual ~LevelScreen() = default;
    virtual bool IsPaused() const = 0;
    // The level's goal is reached: its end sequence starts now.
    virtual void OnGoalReached() {}
    // The play has ended: its score, the seconds the time label showed and
    // whether the level was won.
    virtual void OnLevelFinished(int score, float elapsedTime, bool won) = 0;
};
