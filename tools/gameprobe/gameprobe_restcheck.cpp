// gameprobe_restcheck STATE WIDTH HEIGHT SETTLE SWING STEP
//
// Reads the "state" lines of a gameprobe run of a level left untouched
// (one state every few frames) and checks that its field comes to rest once
// no shape comes or goes any more: from the state SETTLE states after the
// last one in which a shape appeared or vanished, the mean x of the shapes
// that move (all but stones) swings by at most SWING client pixels over all
// later states, and no shape moves more than STEP pixels from one state to
// the next. At least SETTLE + 4 states must follow that last change, or the
// field never stopped changing within the run. WIDTH and HEIGHT are the
// client size (kept for the checkers' common command line). Status 0 when
// the field rests, 1 with the figures that broke a bound, 2 on bad input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gameprobe_states.h"

namespace {

struct Sample {
    long frame = 0;
    std::map<int, std::pair<double, double>> shapes; // id -> x, y
};

// The states of the run, in order: the shapes that move.
std::vector<Sample> ReadSamples(std::istream& in)
{
    std::vector<Sample> samples;
    for (const gameprobe::read::State& state : gameprobe::read::States(in, gameprobe::read::Until::OutputEnd)) {
        Sample& sample = samples.emplace_back(Sample{state.frame, {}});
        for (const gameprobe::read::Shape& shape : state.shapes)
            if (shape.kind != "stone")
                sample.shapes[std::atoi(shape.id.c_str())] = {shape.x, shape.y};
    }
    return samples;
}

bool SameShapes(const Sample& a, const Sample& b)
{
    if (a.shapes.size() != b.shapes.size())
        return false;
    for (const auto& [id, place] : a.shapes)
        if (!b.shapes.count(id))
            return false;
    return true;
}

double MeanX(const Sample& sample)
{
    double sum = 0;
    for (const auto& [id, place] : sample.shapes)
        sum += place.first;
    return sample.shapes.empty() ? 0 : sum / static_cast<double>(sample.shapes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: gameprobe_restcheck STATE WIDTH HEIGHT SETTLE SWING STEP\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const int settle = std::atoi(argv[4]);
    const double swingBound = std::atof(argv[5]);
    const double stepBound = std::atof(argv[6]);
    const std::vector<Sample> samples = ReadSamples(in);
    if (samples.size() < 2) {
        std::printf("fewer than two states in %s\n", argv[1]);
        return 1;
    }
    std::size_t lastChange = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (!SameShapes(samples[i - 1], samples[i]))
            lastChange = i;
    const std::size_t first = lastChange + static_cast<std::size_t>(settle);
    if (first + 4 > samples.size()) {
        std::printf("the shapes still came or went at frame %ld: %zu states after it, %d + 4 needed\n",
                    samples[lastChange].frame, samples.size() - 1 - lastChange, settle);
        return 1;
    }
    double low = MeanX(samples[first]);
    double high = low;
    double step = 0;
    long stepFrame = 0;
    int stepId = 0;
    for (std::size_t i = first + 1; i < samples.size(); ++i) {
        const double mean = MeanX(samples[i]);
        low = std::fmin(low, mean);
        high = std::fmax(high, mean);
        for (const auto& [id, place] : samples[i].shapes) {
            const auto& before = samples[i - 1].shapes.at(id);
            const double moved = std::hypot(place.first - before.first, place.second - before.second);
            if (moved > step) {
                step = moved;
                stepFrame = samples[i].frame;
                stepId = id;
            }
        }
    }
    std::printf("last shape came or went at frame %ld; from frame %ld to %ld the mean x of %zu shapes swings "
                "%.1f px (at most %.1f), the largest step between states is %.1f px (shape %d at frame %ld; "
                "at most %.1f)\n",
                samples[lastChange].frame, samples[first].frame, samples.back().frame, samples.back().shapes.size(),
                high - low, swingBound, step, stepId, stepFrame, stepBound);
    return high - low <= swingBound && step <= stepBound ? 0 : 1;
}
