// Adapters, capabilities, format choice and the video-mode table of the
// Direct3D 9 hardware, over a Direct3D object whose answers the tests choose.
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/hardware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace hard = vexo::lib3d::hard;
namespace dx = vexo::lib3d::hard::directx8;

namespace {

// A new FakeAdapter accepts all of these as plain textures; a test erases one of them to see what
// a single missing format changes.
const std::set<D3DFORMAT> kAllFormats{D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                      D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8};

// Holds the answers for one adapter. FakeDirect3D reads them again on each call, so a field
// changed after the hardware was built takes effect at its next question.
struct FakeAdapter {
    std::string description = "Fake adapter";
    bool capsReadable = true;
    D3DCAPS9 caps{};
    D3DFORMAT desktop = D3DFMT_X8R8G8B8;
    std::vector<D3DDISPLAYMODE> modes;
    // Both formats are 32-bit, so a test of the 16-bit preference has to add R5G6B5 itself.
    std::set<D3DFORMAT> backBuffers{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
    std::set<D3DFORMAT> textures = kAllFormats;
    std::set<D3DFORMAT> renderTargets{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    std::set<D3DMULTISAMPLE_TYPE> samples;
};

// A shader-model-1.3 adapter with four textures and hardware vertex processing.
FakeAdapter FullQuality(const std::string& description)
{
    FakeAdapter adapter;
    adapter.description = description;
    adapter.caps.PixelShaderVersion = D3DPS_VERSION(1, 3);
    adapter.caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    adapter.caps.MaxSimultaneousTextures = 4;
    adapter.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    adapter.caps.MaxTextureWidth = 2048;
    // This is twice the width, so the expected maximum texture size of 2048 cannot have come from
    // the height.
    adapter.caps.MaxTextureHeight = 4096;
    // The fraction tells truncation from rounding: the integer map must hold 63, where rounding
    // would give 64.
    adapter.caps.MaxPointSize = 63.9f;
    return adapter;
}

// No pixel shaders, no hardware vertex processing, multiply-add.
FakeAdapter Basic(const std::string& description)
{
    FakeAdapter adapter;
    adapter.description = description;
    adapter.caps.MaxSimultaneousTextures = 2;
    adapter.caps.TextureOpCaps = D3DTEXOPCAPS_MULTIPLYADD;
    adapter.caps.MaxTextureWidth = adapter.caps.MaxTextureHeight = 1024;
    return adapter;
}

// Answers from the FakeAdapter with the given number and records each CreateDevice call. An
// adapter number past the end throws std::out_of_range through at() instead of reading outside the
// vector.
class FakeDirect3D : public IDirect3D9 {
public:
    ~FakeDirect3D() override = default;

    unsigned long AddRef() override { return ++refs; }
    // Counts but does not delete, since the tests keep the object on the stack. The check for zero
    // keeps a surplus Release from wrapping the unsigned counter round.
    unsigned long Release() override { return refs > 0 ? --refs : 0; }

    UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        *identifier = D3DADAPTER_IDENTIFIER9{};
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s",
                      adapters.at(adapter).description.c_str());
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        // The whole mode list is reported under D3DFMT_UNKNOWN and none under a real format, so
        // modes of different formats arrive in one run of indices.
        return format == D3DFMT_UNKNOWN ? static_cast<UINT>(adapters.at(adapter).modes.size()) : 0;
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT, UINT mode, D3DDISPLAYMODE* displayMode) override
    {
        *displayMode = adapters.at(adapter).modes.at(mode);
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        *mode = D3DDISPLAYMODE{1024, 768, 60, adapters.at(adapter).desktop};
        return D3D_OK;
    }
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT backBuffer, BOOL windowed) override
    {
        const FakeAdapter& a = adapters.at(adapter);
        // In a window the display format has to match the desktop; for full screen it is not
        // looked at. The back buffer format is checked in both cases.
        if (windowed && display != a.desktop)
            return D3DERR_NOTAVAILABLE;
        return a.backBuffers.count(backBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT format) override
    {
        const FakeAdapter& a = adapters.at(adapter);
        const auto& accepted = (usage & D3DUSAGE_RENDERTARGET) ? a.renderTargets : a.textures;
        return accepted.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type,
                                       DWORD*) override
    {
        return adapters.at(adapter).samples.count(type) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps) override
    {
        if (!adapters.at(adapter).capsReadable)
            return D3DERR_NOTAVAILABLE;
        *caps = adapters.at(adapter).caps;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD flags, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice9** device) override
    {
        createFlags.push_back(flags);
        presented.push_back(*parameters);
        *device = nullptr;
        // Refusing each call makes the hardware go through its whole series of attempts, which the
        // two records then hold in order.
        return D3DERR_NOTAVAILABLE;
    }

    std::vector<FakeAdapter> adapters;
    // Starts at 1 for the reference the test hands to the ComHandle; once the creator is gone the
    // count has to be 0.
    unsigned long refs = 1;
    std::vector<DWORD> createFlags;
    std::vector<D3DPRESENT_PARAMETERS> presented;
};

// The capabilities are read once here, so later changes to them go unnoticed, unlike the other
// answers. The fake is passed by plain pointer; the tests declare it before the hardware, so it is
// destroyed after it.
std::unique_ptr<dx::Hardware> MakeHardware(FakeDirect3D& direct3d, UINT adapter = 0)
{
    return std::make_unique<dx::Hardware>(&direct3d, adapter, D3DDEVTYPE_HAL,
                                          dx::Creator::read_device_caps(&direct3d, adapter, D3DDEVTYPE_HAL));
}

// Keeps the table order, so a comparison checks the order of the rows too. Column 0 is the
// full-screen choice, 1 the width, 2 the height, 3 the antialiasing.
std::vector<std::string> Column(const dx::Hardware& hardware, int column)
{
    std::vector<std::string> values;
    for (const auto& row : hardware.get_attribute_rows())
        values.push_back(row[column]);
    return values;
}

} // namespace

TEST(Direct3dAdapters, OneHardwarePerReadableAdapterNamedFromOne)
{
    FakeDirect3D direct3d;
    direct3d.adapters = {FullQuality("Alpha"), FullQuality("Beta"), FullQuality("Gamma")};
    direct3d.adapters[1].capsReadable = false;
    {
        // The inner block ends the creator's life before the checks that follow it, which need the
        // hardwares removed and the Direct3D object released.
        dx::Creator creator{vexo::ComHandle<IDirect3D9>(&direct3d)};
        const auto& hardwares = hard::Manager::get_hardwares();
        ASSERT_EQ(hardwares.size(), 2u);
        EXPECT_EQ(hardwares[0]->get_name(), "1: DirectX8 on Alpha");
        // The number is the adapter index plus one, not the place in the list: Gamma is adapter 2
        // and entry 1, and the unreadable Beta still uses up number 2.
        EXPECT_EQ(hardwares[1]->get_name(), "3: DirectX8 on Gamma");
        EXPECT_EQ(hardwares[1]->get_description(), "Gamma");
        EXPECT_FALSE(hardwares[0]->is_operational());
        EXPECT_EQ(dx::Creator::get_hardwares().size(), 2u);
    }
    EXPECT_FALSE(hard::Manager::exists());
    EXPECT_TRUE(dx::Creator::get_hardwares().empty());
    EXPECT_EQ(direct3d.refs, 0u);
}

TEST(Direct3dAdapters, CapabilitiesMapHoldsTheNamedKeys)
{
    FakeDirect3D direct3d;
    direct3d.adapters = {FullQuality("Alpha")};
    const dx::CapsMap caps = dx::Creator::read_device_caps(&direct3d, 0, D3DDEVTYPE_HAL);
    EXPECT_EQ(caps.size(), 57u);
    // D3DPS_VERSION also sets the upper 16 bits, which the map drops. What remains is 1 * 256 + 3
    // = 259, and for the vertex shader 2 * 256 + 0 = 512.
    EXPECT_EQ(dx::GetCap(caps, "device_caps.PixelShaderVersion"), 259);
    EXPECT_EQ(dx::GetCap(caps, "device_caps.VertexShaderVersion"), 512);
    EXPECT_EQ(dx::GetCap(caps, "device_caps.MaxPointSize"), 63);
    EXPECT_EQ(dx::GetCap(caps, "device_caps.DevCaps.D3DDEVCAPS_HWTRANSFORMANDLIGHT"), 1);
    EXPECT_EQ(dx::GetCap(caps, "device_caps.ZCmpCaps.D3DPCMPCAPS_LESSEQUAL"), 0);
    // An unknown name reads as 0, just like the flag above whose bit is clear, so a misspelt key
    // looks like a missing capability and raises no error.
    EXPECT_EQ(dx::GetCap(caps, "device_caps.NoSuchCap"), 0);

    direct3d.adapters[0].capsReadable = false;
    EXPECT_TRUE(dx::Creator::read_device_caps(&direct3d, 0, D3DDEVTYPE_HAL).empty());
}

TEST(Direct3dVideoModes, FullQualityAdapterPrefers32BitAndTheLargeSize)
{
    FakeDirect3D direct3d;
    direct3d.adapters = {FullQuality("Some adapter")};
    // The sizes repeat and are unsorted. Each counts once, whatever its refresh rate or format,
    // which leaves three sizes in rising order; with the window entry and two antialiasing choices
    // that makes 4 * 2 = 8 rows.
    direct3d.adapters[0].modes = {{1024, 768, 60, D3DFMT_X8R8G8B8},
                                  {800, 600, 60, D3DFMT_X8R8G8B8},
                                  {1024, 768, 75, D3DFMT_X8R8G8B8},
                                  {640, 480, 60, D3DFMT_X8R8G8B8},
                                  {800, 600, 85, D3DFMT_R5G6B5}};
    direct3d.adapters[0].samples = {D3DMULTISAMPLE_2_SAMPLES};
    auto hardware = MakeHardware(direct3d);

    EXPECT_TRUE(hardware->is_full_quality());
    EXPECT_FALSE(hardware->prefers_sixteen_bit());
    EXPECT_EQ(hardware->get_max_texture_size(), 2048);
    EXPECT_EQ(hardware->get_default_row(), (hard::AttributeRow{"Yes", "1024", "768", "None"}));
    EXPECT_EQ(Column(*hardware, 0), (std::vector<std::string>{"No (Window mode)", "No (Window mode)", "Yes", "Yes",
                                                              "Yes", "Yes", "Yes", "Yes"}));
    EXPECT_EQ(Column(*hardware, 1), (std::vector<std::string>{"0", "0", "640", "640", "800", "800", "1024", "1024"}));
    EXPECT_EQ(Column(*hardware, 3), (std::vector<std::string>{"None", "2xSamples (Medium)", "None",
                                                              "2xSamples (Medium)", "None", "2xSamples (Medium)",
                                                              "None", "2xSamples (Medium)"}));
    EXPECT_EQ(hardware->get_attribute("ResolutionX"), "1024");
    EXPECT_EQ(hardware->get_attribute("Antialiasing"), "None");

    const dx::VideoMode& mode = hardware->get_video_mode();
    EXPECT_EQ(mode.back_buffer_format, D3DFMT_A8R8G8B8);
    // The index into texture_formats is the number remap_pictureformat returns: 3 for R8G8B8, 7
    // for A1R5G5B5, 10 for A8.
    EXPECT_EQ(mode.texture_formats[0], D3DFMT_A8R8G8B8);
    EXPECT_EQ(mode.texture_formats[3], D3DFMT_R8G8B8);
    EXPECT_EQ(mode.texture_formats[7], D3DFMT_A1R5G5B5);
    EXPECT_EQ(mode.texture_formats[10], D3DFMT_A8);
    EXPECT_EQ(mode.render_target_format, D3DFMT_X8R8G8B8);

    // The window takes X8R8G8B8 when A8R8G8B8 is refused.
    direct3d.adapters[0].backBuffers = {D3DFMT_X8R8G8B8};
    ASSERT_TRUE(hardware->choose_formats(false));
    EXPECT_EQ(hardware->get_video_mode().back_buffer_format, D3DFMT_X8R8G8B8);
}

TEST(Direct3dVideoModes, BasicAdaptersPrefer16Bit)
{
    struct Case {
        const char* description;
        bool fullQuality;
        const char* width;
        const char* height;
    };
    // Both adapters have the same capabilities and differ in the description alone, so the
    // description decides full quality here, while the 16-bit texture preference holds for both.
    for (const Case& c : {Case{"Intel(R) GMA 950", false, "800", "600"}, Case{"Radeon 7000", true, "1024", "768"}}) {
        SCOPED_TRACE(c.description);
        FakeDirect3D direct3d;
        direct3d.adapters = {Basic(c.description)};
        direct3d.adapters[0].backBuffers = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
        auto hardware = MakeHardware(direct3d);
        EXPECT_EQ(hardware->is_full_quality(), c.fullQuality);
        EXPECT_TRUE(hardware->prefers_sixteen_bit());
        // The adapter lists no modes at all, so this default size does not come from the mode
        // list.
        EXPECT_EQ(hardware->get_default_row(), (hard::AttributeRow{"Yes", c.width, c.height, "None"}));
        ASSERT_TRUE(hardware->choose_formats(false));
        const dx::VideoMode& mode = hardware->get_video_mode();
        // 16-bit pairs first only for an adapter that is not full-quality.
        EXPECT_EQ(mode.back_buffer_format, c.fullQuality ? D3DFMT_A8R8G8B8 : D3DFMT_R5G6B5);
        EXPECT_EQ(mode.texture_formats[0], D3DFMT_A4R4G4B4);
        EXPECT_EQ(mode.texture_formats[3], D3DFMT_R5G6B5);
        EXPECT_EQ(mode.texture_formats[7], D3DFMT_A1R5G5B5);
    }
}

TEST(Direct3dVideoModes, AnAdapterWithoutATextureFormatHasNoModes)
{
    FakeDirect3D direct3d;
    direct3d.adapters = {FullQuality("No alpha textures")};
    direct3d.adapters[0].modes = {{640, 480, 60, D3DFMT_X8R8G8B8}};
    direct3d.adapters[0].textures.erase(D3DFMT_A8);
    auto hardware = MakeHardware(direct3d);
    EXPECT_TRUE(hardware->get_attribute_rows().empty());
    // The hardware has to give up before it asks for a device, which the empty createFlags
    // confirms.
    EXPECT_FALSE(hardware->start(nullptr));
    EXPECT_TRUE(direct3d.createFlags.empty());
}

TEST(Direct3dVideoModes, DeviceIsAlwaysWindowedAndMultisamplesOnlyWhenAccepted)
{
    struct Case {
        hard::AttributeRow row;
        std::set<D3DMULTISAMPLE_TYPE> accepted;
        D3DMULTISAMPLE_TYPE expected;
    };
    // A sample type reaches the device when the row asks for it and the adapter accepts it. The
    // first case lacks the request, the second the acceptance, and the last two have both.
    const Case cases[] = {
        {{"Yes", "1024", "768", "None"}, {D3DMULTISAMPLE_4_SAMPLES}, D3DMULTISAMPLE_NONE},
        {{"No (Window mode)", "0", "0", "4xSamples (High)"}, {}, D3DMULTISAMPLE_NONE},
        {{"Yes", "800", "600", "4xSamples (High)"}, {D3DMULTISAMPLE_4_SAMPLES}, D3DMULTISAMPLE_4_SAMPLES},
        {{"Yes", "800", "600", "2xSamples (Medium)"}, {D3DMULTISAMPLE_2_SAMPLES}, D3DMULTISAMPLE_2_SAMPLES},
    };
    for (const Case& c : cases) {
        FakeDirect3D direct3d;
        direct3d.adapters = {FullQuality("Alpha")};
        auto hardware = MakeHardware(direct3d);
        // Set after the hardware was built over an adapter without sample types, so an expected
        // type other than none depends on a question asked during initialize.
        direct3d.adapters[0].samples = c.accepted;
        EXPECT_FALSE(hardware->initialize(nullptr, c.row)); // the fake makes no device
        ASSERT_EQ(direct3d.presented.size(), 2u);
        for (const D3DPRESENT_PARAMETERS& parameters : direct3d.presented) {
            EXPECT_TRUE(parameters.Windowed);
            // Zero makes Direct3D use the client area of the window in windowed mode, so the sizes
            // in the row do not show up here.
            EXPECT_EQ(parameters.BackBufferWidth, 0u);
            EXPECT_EQ(parameters.BackBufferHeight, 0u);
            EXPECT_EQ(parameters.BackBufferCount, 1u);
            EXPECT_EQ(parameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
            EXPECT_EQ(parameters.MultiSampleType, c.expected);
        }
        // Hardware vertex processing first, then software.
        EXPECT_EQ(direct3d.createFlags,
                  (std::vector<DWORD>{D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED}));
        EXPECT_FALSE(hardware->is_operational());
    }

    FakeDirect3D direct3d;
    direct3d.adapters = {FullQuality("Alpha")};
    auto hardware = MakeHardware(direct3d);
    // A width that is not a number is refused before any device is requested, so the record stays
    // empty.
    EXPECT_FALSE(hardware->initialize(nullptr, {"Yes", "wide", "768", "None"}));
    EXPECT_TRUE(direct3d.createFlags.empty());
}

TEST(Direct3dVideoModes, RemapPictureFormat)
{
    EXPECT_EQ(dx::Hardware::remap_pictureformat(D3DFMT_R8G8B8), 3);
    EXPECT_EQ(dx::Hardware::remap_pictureformat(D3DFMT_X8R8G8B8), 0);
    EXPECT_EQ(dx::Hardware::remap_pictureformat(D3DFMT_R5G6B5), 6);
    EXPECT_EQ(dx::Hardware::remap_pictureformat(D3DFMT_A1R5G5B5), 7);
    EXPECT_EQ(dx::Hardware::remap_pictureformat(D3DFMT_A4R4G4B4), 8);
    EXPECT_EQ(dx::Hardware::remap_pictureformat(D3DFMT_A8), 10);
    try {
        dx::Hardware::remap_pictureformat(D3DFMT_A2B10G10R10);
        FAIL();
    } catch (const vexo::Gluck& gluck) {
        EXPECT_EQ(gluck.place, "vexo::lib3d::hard::directx8::Hardware::remap_pictureformat");
        EXPECT_EQ(gluck.description, "D3DFORMAT could not be represented by pictureformat::Format");
    }
}
