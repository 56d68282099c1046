#pragma once
// What a level needs of the game screen it lives in: whether the screen is
// paused, and the call that ends the level's play (the screen then saves the
// profile and opens its finish or loss window).
class LevelScreen {
public:
    virtual ~LevelScreen() = default;
    virtual bool IsPaused() const = 0;
    // The play has ended: its score, the seconds the time label showed and
    // whether the level was won.
    virtual void OnLevelFinished(int score, float elapsedTime, bool won) = 0;
};
