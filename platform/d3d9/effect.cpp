// D3DX effects: the GLSL programs of a parsed effect source
// (effect_source.cpp), parameters by name and passes.
#include "platform/d3d9/private/impl.h"

#include <cstring>

namespace platform::d3d9 {

namespace {

// Holds a text as a Direct3D buffer. A terminating zero is stored after the text, so the pointer
// can be read as a C string, and GetBufferSize counts it: "abc" gives 4. The count starts at one,
// the creator's reference, and the private destructor leaves Release as the way to destroy the
// object.
class MessageBuffer final : public ID3DXBuffer {
public:
    explicit MessageBuffer(const std::string& text) : data_(text.begin(), text.end()) { data_.push_back('\0'); }
    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override
    {
        unsigned long refs = --refs_;
        if (refs == 0)
            delete this;
        return refs;
    }
    void* GetBufferPointer() override { return data_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(data_.size()); }

private:
    ~MessageBuffer() override = default;
    std::vector<char> data_;
    unsigned long refs_ = 1;
};

} // namespace

// The caller receives the one reference the buffer starts with and must Release it.
ID3DXBuffer* NewMessageBuffer(const std::string& text)
{
    return new MessageBuffer(text);
}

// ---------------------------------------------------------------------------

Effect::Effect(Device* device, ParsedEffect parsed, Program program)
    : device_(device),
      parameters_(std::move(parsed.parameters)),
      states_(std::move(parsed.states)),
      program_(program),
      vertexSource_(std::move(parsed.vertex)),
      fragmentHead_(std::move(parsed.fragmentHead)),
      fragmentBody_(std::move(parsed.fragmentBody)),
      zeroParameter_(parsed.zeroParameter),
      oneParameter_(parsed.oneParameter)
{
    // This reference keeps the device alive as long as the effect; the destructor gives it back as
    // its last step.
    device_->AddRef();
    device_->MakeCurrent();
    // The program is bound below by a direct GL call, past the device's own UseProgram, so the
    // device must drop what it has noted of the GL state.
    device_->ForgetGlState();
    gl.UseProgram(program_.id);
    for (auto& parameter : parameters_) {
        if (parameter.type == Type::String)
            continue;
        parameter.location = gl.GetUniformLocation(program_.id, parameter.name.c_str());
        // A sampler uniform's unit is part of the program's state and does not change afterwards,
        // so it is set once here. Prepare then only has to bind the texture and sampler to that
        // unit.
        if (parameter.type == Type::Texture)
            gl.Uniform1i(parameter.location, parameter.sampler);
    }
}

// Programs can only be deleted with the device's context current, and variants that were never
// built or failed to build have id 0 and are passed over. The device is released last because the
// steps before it still use it, and this may be its final reference.
Effect::~Effect()
{
    // Otherwise the device would keep a pointer to a destroyed effect as its active pass.
    if (device_->ActivePass() == this)
        device_->SetActivePass(nullptr);
    for (auto& parameter : parameters_)
        if (parameter.texture)
            static_cast<Texture*>(static_cast<IDirect3DTexture9*>(parameter.texture))->BindRelease();
    device_->MakeCurrent();
    gl.DeleteProgram(program_.id);
    for (const Variant& variant : variants_)
        if (variant.program.id)
            gl.DeleteProgram(variant.program.id);
    device_->ForgetGlState();
    device_->Release();
}

unsigned long Effect::Release()
{
    return ReleaseReference(this, refs_);
}

HRESULT Effect::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

// Compares the text of the name, not the pointer. Handles from GetParameterByName point to the
// parameter's name, so such a handle and a plain string literal both work in every setter and
// getter. A null or unknown name gives null.
Effect::Parameter* Effect::Find(D3DXHANDLE name)
{
    if (!name)
        return nullptr;
    for (auto& parameter : parameters_)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

// Parameters have no members here, so any parent gives null. The returned handle points into the
// effect's own storage and must not be used once the effect is gone.
D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, const char* name)
{
    if (parent)
        return nullptr;
    Parameter* parameter = Find(name);
    return parameter ? parameter->name.c_str() : nullptr;
}

// Only stores the 16 floats; no GL call is made. Prepare sends them to the program in use, so a
// value may be set at any time, also inside a pass.
HRESULT Effect::SetMatrix(D3DXHANDLE name, const D3DXMATRIX* matrix)
{
    Parameter* parameter = Find(name);
    if (!parameter || !matrix || parameter->type != Type::Matrix)
        return D3DERR_INVALIDCALL;
    std::memcpy(parameter->value.data(), &matrix->m[0][0], sizeof(float) * 16);
    return D3D_OK;
}

HRESULT Effect::GetMatrix(D3DXHANDLE name, D3DXMATRIX* matrix)
{
    Parameter* parameter = Find(name);
    if (!parameter || !matrix || parameter->type != Type::Matrix)
        return D3DERR_INVALIDCALL;
    std::memcpy(&matrix->m[0][0], parameter->value.data(), sizeof(float) * 16);
    return D3D_OK;
}

// Takes as many components as the parameter has, from one to four: a Float2 given (3, 4, 5, 6)
// stores 3 and 4 and leaves the rest of its storage alone. Matrices are refused by the upper
// limit, types without components by the zero.
HRESULT Effect::SetVector(D3DXHANDLE name, const D3DXVECTOR4* vector)
{
    Parameter* parameter = Find(name);
    int count = parameter ? ComponentCount(parameter->type) : 0;
    if (!vector || count == 0 || count > 4)
        return D3DERR_INVALIDCALL;
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    std::memcpy(parameter->value.data(), values, sizeof(float) * static_cast<std::size_t>(count));
    return D3D_OK;
}

HRESULT Effect::GetVector(D3DXHANDLE name, D3DXVECTOR4* vector)
{
    Parameter* parameter = Find(name);
    int count = parameter ? ComponentCount(parameter->type) : 0;
    if (!vector || count == 0 || count > 4)
        return D3DERR_INVALIDCALL;
    // Components the parameter does not have are returned as zero: a Float2 holding 3 and 4 gives
    // (3, 4, 0, 0).
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(values, parameter->value.data(), sizeof(float) * static_cast<std::size_t>(count));
    *vector = D3DXVECTOR4{values[0], values[1], values[2], values[3]};
    return D3D_OK;
}

HRESULT Effect::SetFloat(D3DXHANDLE name, float value)
{
    Parameter* parameter = Find(name);
    if (!parameter || parameter->type != Type::Float)
        return D3DERR_INVALIDCALL;
    parameter->value[0] = value;
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE name, IDirect3DBaseTexture9* texture)
{
    Parameter* parameter = Find(name);
    // The casts to Texture below rely on this type check. A null texture is accepted and clears
    // the parameter.
    if (!parameter || parameter->type != Type::Texture || (texture && texture->GetType() != D3DRTYPE_TEXTURE))
        return D3DERR_INVALIDCALL;
    // The effect keeps the texture alive as the device does a bound one: a
    // texture the application has released does not count as live for Reset.
    auto child = [](IDirect3DBaseTexture9* t) { return static_cast<Texture*>(static_cast<IDirect3DTexture9*>(t)); };
    // The new texture is taken before the old one is let go, so setting the same texture again
    // cannot drop its last reference in between.
    if (texture)
        child(texture)->BindAddRef();
    if (parameter->texture)
        child(parameter->texture)->BindRelease();
    parameter->texture = texture;
    return D3D_OK;
}

// The text returned belongs to the effect; the caller must neither free it nor keep it longer than
// the effect.
HRESULT Effect::GetString(D3DXHANDLE name, const char** text)
{
    Parameter* parameter = Find(name);
    if (!parameter || !text || parameter->type != Type::String)
        return D3DERR_INVALIDCALL;
    *text = parameter->text.c_str();
    return D3D_OK;
}

// Reads the present value of each render state the effect sets, for End to put back, unless the
// caller passes D3DXFX_DONOTSAVESTATE. Nothing on the device changes until BeginPass. A second
// Begin without End is refused, as it would overwrite the saved values.
HRESULT Effect::Begin(UINT* passes, DWORD flags)
{
    if (begun_)
        return D3DERR_INVALIDCALL;
    begun_ = true;
    restore_ = !(flags & D3DXFX_DONOTSAVESTATE);
    saved_.clear();
    if (restore_)
        for (const State& state : states_) {
            DWORD value = 0;
            device_->GetRenderState(state.state, &value);
            saved_.emplace_back(state.state, value);
        }
    if (passes)
        *passes = 1;
    return D3D_OK;
}

// Needs a Begin first and no pass open; 0 is the only pass number, matching the one pass that
// Begin reports. Parameter values are not sent here, which is left to Prepare.
HRESULT Effect::BeginPass(UINT pass)
{
    if (!begun_ || inPass_ || pass != 0)
        return D3DERR_INVALIDCALL;
    for (const State& state : states_)
        device_->SetRenderState(state.state, state.value);
    device_->SetActivePass(this);
    inPass_ = true;
    return D3D_OK;
}

HRESULT Effect::EndPass()
{
    if (!inPass_)
        return D3DERR_INVALIDCALL;
    inPass_ = false;
    // Another effect may have become the active pass meanwhile; that one is left in place.
    if (device_->ActivePass() == this)
        device_->SetActivePass(nullptr);
    return D3D_OK;
}

HRESULT Effect::End()
{
    if (!begun_)
        return D3DERR_INVALIDCALL;
    // A pass left open is closed first, so the device does not go on drawing with an effect that
    // has ended.
    if (inPass_)
        EndPass();
    // With D3DXFX_DONOTSAVESTATE the list is empty and the effect's states stay set on the device.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        device_->SetRenderState(it->first, it->second);
    saved_.clear();
    begun_ = false;
    return D3D_OK;
}

// Builds the program specialised for the bits in index: kZero and kOne for a parameter known to be
// all zeros or all ones, kWithoutAlphaTest for an epilogue without that test. For a zero parameter
// named "fog", the line "#define VEXO_ZERO_fog 1" goes between head and body, where the body can
// test it. Prepare sets kZero or kOne only when the parameter exists, so the lookups by index here
// are in range.
Effect::Variant& Effect::BuildVariant(unsigned index)
{
    Variant& variant = variants_[index];
    // Marked before the build, so a variant that fails is not compiled again at each Prepare.
    variant.tried = true;
    std::string fragment = fragmentHead_;
    if (index & kZero)
        fragment += "#define VEXO_ZERO_" + parameters_[static_cast<std::size_t>(zeroParameter_)].name + " 1\n";
    if (index & kOne)
        fragment += "#define VEXO_ONE_" + parameters_[static_cast<std::size_t>(oneParameter_)].name + " 1\n";
    fragment += fragmentBody_ + FragmentEpilogue((index & kWithoutAlphaTest) == 0);
    std::string messages;
    device_->ForgetGlState();
    if (!BuildProgram(vertexSource_, fragment, variant.program, messages))
        return variant;
    gl.UseProgram(variant.program.id);
    for (const auto& parameter : parameters_) {
        // One entry per parameter, strings included as -1, because Prepare looks locations up by
        // the parameter's position.
        const GLint location =
            parameter.type == Type::String ? -1 : gl.GetUniformLocation(variant.program.id, parameter.name.c_str());
        variant.locations.push_back(location);
        if (parameter.type == Type::Texture)
            gl.Uniform1i(location, parameter.sampler);
    }
    return variant;
}

// Makes the program and its inputs ready for drawing. The current parameter values choose a
// variant, built on first use; then changed uniforms are uploaded and textures bound. The choice
// is made afresh on each call, so a parameter that stops being zero leads back to a program that
// reads it.
void Effect::Prepare(bool alphaTest)
{
    unsigned index = alphaTest ? 0 : kWithoutAlphaTest;
    // Whether every component of the parameter equals value.
    const auto holds = [this](int parameterIndex, float value) {
        // A negative index means the effect has no such parameter.
        if (parameterIndex < 0)
            return false;
        const Parameter& parameter = parameters_[static_cast<std::size_t>(parameterIndex)];
        const int count = ComponentCount(parameter.type);
        for (int i = 0; i < count; ++i)
            if (parameter.value[static_cast<std::size_t>(i)] != value)
                return false;
        return true;
    };
    if (holds(zeroParameter_, 0.0f))
        index |= kZero;
    if (holds(oneParameter_, 1.0f))
        index |= kOne;
    Variant* variant = nullptr;
    // Index 0 is the general program, which was built before the effect was created and needs no
    // variant.
    if (index != 0) {
        variant = &variants_[index];
        if (!variant->tried)
            variant = &BuildVariant(index);
        // A variant that could not be built is replaced by the general program, which reads the
        // parameters as ordinary uniforms.
        if (variant->program.id == 0)
            variant = nullptr;
    }
    current_ = variant ? &variant->program : &program_;
    device_->UseProgram(current_->id);
    // The values this program's uniforms hold: only changed ones are set.
    Uploaded& uploaded = uploaded_[variant ? index : 0];
    // On the first use of this program nothing is known, so each value is sent once. The record is
    // kept per program because uniforms belong to the program: a value sent to one variant is not
    // seen by another. A failed variant shares slot 0 with the general program it falls back to.
    if (uploaded.values.size() != parameters_.size()) {
        uploaded.values.assign(parameters_.size(), {});
        uploaded.known.assign(parameters_.size(), 0);
    }
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const Parameter& parameter = parameters_[i];
        const GLint location = variant ? variant->locations[i] : parameter.location;
        // A uniform the compiler removed has location -1 and needs no upload. Textures go on
        // regardless, since they are bound to a unit and not through the location.
        if (location < 0 && parameter.type != Type::Texture)
            continue;
        if (parameter.type != Type::Texture && parameter.type != Type::String) {
            // A matrix compares 16 floats, 64 bytes; the other types compare all four stored
            // floats, even those they do not use. The comparison is by bits, so 0.0 and -0.0 count
            // as different, which costs only a repeated upload.
            const std::size_t bytes = sizeof(float) * (parameter.type == Type::Matrix ? 16 : 4);
            if (uploaded.known[i] && Device::CacheUniforms() &&
                std::memcmp(uploaded.values[i].data(), parameter.value.data(), bytes) == 0)
                continue;
            std::memcpy(uploaded.values[i].data(), parameter.value.data(), bytes);
            uploaded.known[i] = 1;
        }
        switch (parameter.type) {
        case Type::Float:
            gl.Uniform1f(location, parameter.value[0]);
            break;
        case Type::Float2:
        case Type::Float3:
        case Type::Float4: {
            // Uniform4fv of a smaller vector is an error; write the exact size.
            float v[4] = {parameter.value[0], parameter.value[1], parameter.value[2], parameter.value[3]};
            if (parameter.type == Type::Float4)
                gl.Uniform4fv(location, 1, v);
            else if (parameter.type == Type::Float2)
                gl.Uniform2fv(location, 1, v);
            else
                gl.Uniform3fv(location, 1, v);
            break;
        }
        case Type::Matrix:
            // Direct3D's row-major matrix read as GLSL columns: "M * v" in a
            // stage is Direct3D's v x M.
            gl.UniformMatrix4fv(location, 1, GL_FALSE, parameter.value.data());
            break;
        case Type::Texture: {
            auto* texture = parameter.texture
                                ? static_cast<Texture*>(static_cast<IDirect3DTexture9*>(parameter.texture))
                                : nullptr;
            GLuint unit = static_cast<GLuint>(parameter.sampler);
            // A parameter without a texture binds 0, so the unit does not keep the texture of an
            // earlier draw.
            device_->BindTexture(unit, texture ? texture->GlTexture() : 0);
            device_->BindSampler(unit, device_->Sampler(unit));
            break;
        }
        default:
            break;
        }
    }
}

// Adds what this effect contributes to a draw: its identity and its parameter values in their
// fixed order. A texture counts by address and by content serial, so rewriting the same texture
// also changes the hash. Strings are left out because they never reach GL.
void Effect::AddToFingerprint(FrameHash& hash) const
{
    hash.Add(this);
    for (const Parameter& parameter : parameters_) {
        switch (parameter.type) {
        case Type::Texture: {
            auto* texture = parameter.texture
                                ? static_cast<Texture*>(static_cast<IDirect3DTexture9*>(parameter.texture))
                                : nullptr;
            hash.Add(texture);
            hash.Add(texture ? texture->ContentSerial() : 0);
            // Widened with its sign first, so -1 becomes 64 one bits on every platform.
            hash.Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(parameter.sampler)));
            break;
        }
        case Type::String:
            break;
        default:
            hash.AddBytes(parameter.value.data(), sizeof(float) * (parameter.type == Type::Matrix ? 16 : 4));
            break;
        }
    }
}

} // namespace platform::d3d9

// ---------------------------------------------------------------------------

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* source, UINT sourceLength, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors)
{
    using namespace platform::d3d9;
    // Cleared before anything can fail, so the caller can tell by a null pointer that there are no
    // messages.
    if (compilationErrors)
        *compilationErrors = nullptr;
    // Include handlers and effect pools are not supported, and passing one is an error instead of
    // being ignored.
    if (!device || !source || !effect || include || pool)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    const char* text = static_cast<const char*>(source);
    // The source ends at its first zero byte or at sourceLength, whichever comes first, so it
    // needs no terminator: 10 bytes with a zero at offset 6 give 6 characters.
    std::string sourceText(text, strnlen(text, sourceLength));

    ParsedEffect parsed = ParseEffect(sourceText, defines);
    if (!parsed.Good()) {
        if (compilationErrors)
            *compilationErrors = NewMessageBuffer(parsed.messages);
        return D3DXERR_INVALIDDATA;
    }
    auto* impl = static_cast<Device*>(device);
    // Compiling and linking need the device's context current on this thread.
    impl->MakeCurrent();
    Program program;
    std::string messages;
    // The general program is built before the effect exists, so a GLSL error is reported to the
    // caller here with its messages. On success the program passes to the new effect, whose
    // destructor deletes it.
    if (!BuildProgram(parsed.vertex, parsed.fragmentHead + parsed.fragmentBody + FragmentEpilogue(), program,
                      messages)) {
        if (compilationErrors)
            *compilationErrors = NewMessageBuffer(messages);
        return D3DXERR_INVALIDDATA;
    }
    *effect = new Effect(impl, std::move(parsed), program);
    return D3D_OK;
}
