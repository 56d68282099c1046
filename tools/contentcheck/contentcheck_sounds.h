#pragma once
// The content check's "listen": every sound of the package decoded by the
// game's own decoders and listened to, sample by sample, as the game's mixer
// receives it (16-bit samples of each channel the source gives). What
// decodes and still plays wrong:
//   - silent: no sample rises above kSilentBelow of full scale;
//   - clipped: a part of its samples held at full scale, in runs, as a
//     sound raised past full scale is;
//   - cut short: a WAVE whose data chunk claims more frames than the file
//     holds (the game plays the part that is there);
//   - late: a long silence before its first sound (an effect plays with its
//     event, so half a second of silence is heard as a sound that comes
//     late; a track of music may take longer to begin).
#include <set>
#include <string>
#include <vector>

namespace contentcheck {

// Adds one line `FILE: what is wrong` for each fault; `counts` says what was
// listened to. The package must be the resource manager's. A sound the
// game's decoder refuses is the load check's, passed over here.
void CheckListen(const std::set<std::string>& members, std::vector<std::string>& faults, std::string& counts);

} // namespace contentcheck
