// Starting DirectSound on the main window, and the process-wide state of the
// DirectSound back end.
#include "vexo/noise/hard/directx8/creator.h"

#include "platform/win32/kernel.h"
#include "vexo/gluck.h"
#include "vexo/service_trace.h"
#include "vexo/noise/hard/directx8/hardware.h"

namespace vexo::noise::hard::directx8 {

namespace {

using DirectSoundCreate8Function = HRESULT (*)(LPCGUID, IDirectSound8**, IUnknown*);

// Loads the DirectSound library on demand and keeps the library, its entry point and the single
// hardware in process-wide state shared by all Creator objects. Initialize must succeed before
// update does anything or get_hardware returns non-null. After a failed attempt it may be called
// again and reuses the loaded library.
HMODULE g_module = nullptr;
DirectSoundCreate8Function g_create = nullptr;
Hardware* g_hardware = nullptr;

} // namespace

Creator::Creator()
{
    TraceService("vexo::noise::hard::directx8::Creator", true);
}

Creator::~Creator()
{
    // The hardware goes before the library, because releasing its COM objects runs code inside
    // that library.
    delete g_hardware;
    g_hardware = nullptr;
    if (g_module)
        FreeLibrary(g_module);
    g_module = nullptr;
    g_create = nullptr;
    TraceService("vexo::noise::hard::directx8::Creator", false);
}

void Creator::Initialize(HWND window)
{
    if (g_hardware)
        throw Gluck("vexo::noise::hard::directx8::Creator::Initialize", "Hardware already exists");
    if (!g_module)
        g_module = LoadLibraryA("DSOUND.DLL");
    if (!g_module)
        return;
    g_create = reinterpret_cast<DirectSoundCreate8Function>(GetProcAddress(g_module, "DirectSoundCreate8"));
    if (!g_create)
        return;
    ComHandle<IDirectSound8> device;
    if (FAILED(g_create(nullptr, device.Put(), nullptr)) || !device)
        return;
    // The primary buffer carries the listener and the global volume.
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    // Size and format stay zero here, as DirectSound requires for a primary buffer; SetFormat
    // supplies the format later.
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    ComHandle<IDirectSoundBuffer> primary;
    if (FAILED(device->CreateSoundBuffer(&description, primary.Put(), nullptr)))
        return;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.nAvgBytesPerSec = 88200;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    // SetFormat needs the priority level, so the cooperative level is set first; on failure the
    // local handles release device and buffer.
    if (FAILED(device->SetCooperativeLevel(window, DSSCL_PRIORITY)) || FAILED(primary->SetFormat(&format)))
        return;
    g_hardware = new Hardware(std::move(device), std::move(primary));
}

void Creator::update(double dt)
{
    if (g_hardware)
        g_hardware->update(dt);
}

Hardware* Creator::get_hardware()
{
    return g_hardware;
}

} // namespace vexo::noise::hard::directx8
