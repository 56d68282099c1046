// The game's entry point.
#include <cstdio>

int main()
{
    std::puts("TibboLumo: the engine foundation is built; the window arrives with the windowed application.");
    return 0;
}
