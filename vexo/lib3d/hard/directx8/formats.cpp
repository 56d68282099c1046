// Format choice and the video-mode table of a Direct3D 9 hardware.
#include <algorithm>
#include <utility>
#include <vector>

#include "vexo/gluck.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/shader.h"

namespace vexo::lib3d::hard::directx8 {

namespace {

using FormatPair = std::pair<D3DFORMAT, D3DFORMAT>; // back buffer, display

// Pairs in order of preference; choose_formats takes the first one the adapter accepts. Full
// quality puts the 32-bit pairs first, reduced quality the 16-bit ones, and both hold the same
// five pairs, so quality changes the order and not what can be found.
const std::vector<FormatPair>& CandidatePairs(bool fullQuality)
{
    static const std::vector<FormatPair> full{{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
                                              {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
                                              {D3DFMT_R5G6B5, D3DFMT_R5G6B5},
                                              {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5},
                                              {D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5}};
    static const std::vector<FormatPair> reduced{{D3DFMT_R5G6B5, D3DFMT_R5G6B5},
                                                 {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5},
                                                 {D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5},
                                                 {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
                                                 {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8}};
    return fullQuality ? full : reduced;
}

// Formats to try for one picture format, best first. The sixteenBit lists hold the same formats as
// their counterparts but move 16-bit ones forward: picture format 0 tries A8R8G8B8 first normally
// and A4R4G4B4 first in 16-bit mode. Formats 0 to 2, 7 and 8 fall back only to formats with alpha
// bits.
const std::vector<D3DFORMAT>& TextureCandidates(int pictureFormat, bool sixteenBit)
{
    static const std::vector<D3DFORMAT> alpha{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
    static const std::vector<D3DFORMAT> alpha16{D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5};
    static const std::vector<D3DFORMAT> rgb{D3DFMT_R8G8B8,   D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                            D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
    static const std::vector<D3DFORMAT> rgb16{D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4,
                                              D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    // This list and the next agree on the first three entries; they part at the fourth, where the
    // 16-bit one tries A4R4G4B4 before any wider format.
    static const std::vector<D3DFORMAT> r565{D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,
                                             D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    static const std::vector<D3DFORMAT> r56516{D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                                               D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    static const std::vector<D3DFORMAT> x1555{D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    static const std::vector<D3DFORMAT> x155516{D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8};
    // Has no 16-bit twin, since its first choice is already a 16-bit format.
    static const std::vector<D3DFORMAT> a4444{D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5};
    // No fallback: an adapter without A8 textures makes choose_formats fail for any picture format
    // that lands in the default case.
    static const std::vector<D3DFORMAT> a8{D3DFMT_A8};
    switch (pictureFormat) {
    case 0:
    case 1:
    case 2:
        return sixteenBit ? alpha16 : alpha;
    case 3:
    case 4:
    case 5:
        return sixteenBit ? rgb16 : rgb;
    case 6:
    case 9:
        return sixteenBit ? r56516 : r565;
    case 7:
        return sixteenBit ? x155516 : x1555;
    case 8:
        return a4444;
    default:
        return a8;
    }
}

} // namespace

// Fills m_mode in stages: back buffer and display, then render target, then one texture format per
// picture format. Later stages query against the display format found in the first. A false answer
// can leave m_mode partly rewritten, so its formats are meaningful only after true.
bool Hardware::choose_formats(bool fullScreen)
{
    VideoMode& mode = m_mode;
    mode.full_screen = fullScreen;
    if (!m_direct3d)
        return false;
    const std::vector<FormatPair>& pairs = CandidatePairs(m_full_quality);
    bool found = false;
    if (fullScreen) {
        for (const FormatPair& pair : pairs) {
            // The call takes the display format before the back buffer format, the reverse of the
            // order in the pair. The final FALSE asks about full-screen use.
            if (SUCCEEDED(m_direct3d->CheckDeviceType(m_adapter, D3DDEVTYPE_HAL, pair.second, pair.first, FALSE))) {
                mode.back_buffer_format = pair.first;
                mode.display_format = pair.second;
                found = true;
                break;
            }
        }
    } else {
        D3DDISPLAYMODE desktop{};
        // A window cannot choose the display format, so the desktop's is used and only the first
        // half of each pair matters. On an X8R8G8B8 desktop with reduced quality, R5G6B5 is asked
        // about first and taken if the adapter accepts that combination.
        if (FAILED(m_direct3d->GetAdapterDisplayMode(m_adapter, &desktop)))
            return false;
        mode.display_format = desktop.Format;
        for (const FormatPair& pair : pairs) {
            if (SUCCEEDED(m_direct3d->CheckDeviceType(m_adapter, D3DDEVTYPE_HAL, desktop.Format, pair.first, TRUE))) {
                mode.back_buffer_format = pair.first;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return false;

    // Cleared first so that a format from an earlier choice does not linger. Finding none is not a
    // failure: the mode keeps D3DFMT_UNKNOWN and the function goes on.
    mode.render_target_format = D3DFMT_UNKNOWN;
    for (D3DFORMAT format : {D3DFMT_A2B10G10R10, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                             D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5}) {
        if (SUCCEEDED(m_direct3d->CheckDeviceFormat(m_adapter, D3DDEVTYPE_HAL, mode.display_format,
                                                    D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format))) {
            mode.render_target_format = format;
            break;
        }
    }

    for (int picture = 0; picture < pictureformat::kFormatCount; ++picture) {
        D3DFORMAT chosen = D3DFMT_UNKNOWN;
        for (D3DFORMAT format : TextureCandidates(picture, m_sixteen_bit)) {
            if (SUCCEEDED(m_direct3d->CheckDeviceFormat(m_adapter, D3DDEVTYPE_HAL, mode.display_format, 0,
                                                        D3DRTYPE_TEXTURE, format))) {
                chosen = format;
                break;
            }
        }
        // One picture format without a usable texture format rejects the whole mode, even though
        // the entries before it have been written.
        if (chosen == D3DFMT_UNKNOWN)
            return false;
        mode.texture_formats[picture] = chosen;
    }
    return true;
}

// Adds one to three rows to the attribute table per size: no multisampling, then 2 and 4 samples
// where supported. Two sizes on an adapter that supports both give six rows.
void Hardware::enum_display_modes(bool fullScreen)
{
    // Also guards the calls below: choose_formats answers false when there is no Direct3D object,
    // and it sets the back buffer format that the multisample checks use.
    if (!choose_formats(fullScreen))
        return;
    std::vector<std::pair<UINT, UINT>> sizes;
    if (fullScreen) {
        const UINT count = m_direct3d->GetAdapterModeCount(m_adapter, D3DFMT_UNKNOWN);
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode{};
            if (SUCCEEDED(m_direct3d->EnumAdapterModes(m_adapter, D3DFMT_UNKNOWN, i, &mode)))
                sizes.emplace_back(mode.Width, mode.Height);
        }
        // An adapter lists a size once per refresh rate, so 1024x768 at 60 and 75 Hz arrives
        // twice. Sorting brings equal sizes together, which std::unique needs because it drops
        // only neighbouring duplicates.
        std::sort(sizes.begin(), sizes.end());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    } else {
        // A window has no fixed list of sizes; a single 0 by 0 entry makes the loop below produce
        // its rows.
        sizes.emplace_back(0, 0);
    }
    const D3DFORMAT backBuffer = m_mode.back_buffer_format;
    const BOOL windowed = fullScreen ? FALSE : TRUE;
    // Support depends on the back buffer format and on windowed or full-screen use, not on the
    // size, so one query serves all rows.
    const bool two = SUCCEEDED(m_direct3d->CheckDeviceMultiSampleType(m_adapter, D3DDEVTYPE_HAL, backBuffer, windowed,
                                                                      D3DMULTISAMPLE_2_SAMPLES, nullptr));
    const bool four = SUCCEEDED(m_direct3d->CheckDeviceMultiSampleType(m_adapter, D3DDEVTYPE_HAL, backBuffer,
                                                                       windowed, D3DMULTISAMPLE_4_SAMPLES, nullptr));
    for (const auto& [width, height] : sizes) {
        // Column order is screen kind, width, height, multisampling. The row is reused below with
        // only column 3 changed.
        AttributeRow row{fullScreen ? kFullscreenYes : kWindowMode, std::to_string(width), std::to_string(height),
                         kMultisampleNone};
        add_attribute_table_row(row);
        if (two) {
            row[3] = kMultisample2;
            add_attribute_table_row(row);
        }
        if (four) {
            row[3] = kMultisample4;
            add_attribute_table_row(row);
        }
    }
}

// Not a one-to-one mapping: formats with and without alpha of the same layout share an answer, so
// A8R8G8B8 and X8R8G8B8 both give BGRA. Every format listed in TextureCandidates has a case here;
// one added there needs a case here too, or it throws.
pictureformat::Format Hardware::remap_pictureformat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return pictureformat::RGB;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return pictureformat::BGRA;
    case D3DFMT_R5G6B5:
        return pictureformat::R5G6B5;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return pictureformat::X1R5G5B5;
    case D3DFMT_A4R4G4B4:
        return pictureformat::A4R4G4B4;
    case D3DFMT_A8:
        return pictureformat::A8;
    default:
        // Reached by formats with no counterpart, such as D3DFMT_A2B10G10R10, which choose_formats
        // can pick as a render target.
        throw Gluck("vexo::lib3d::hard::directx8::Hardware::remap_pictureformat",
                    "D3DFORMAT could not be represented by pictureformat::Format");
    }
}

} // namespace vexo::lib3d::hard::directx8
