// D3DX effects: the effect-source format, its GLSL programs, parameters by
// name and passes.
#include "platform/d3d9/private/impl.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace platform::d3d9 {

namespace {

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

std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsIdentifier(const std::string& name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return name.compare(0, 3, "gl_") != 0 && name.compare(0, 4, "d3d_") != 0 && name.compare(0, 5, "vexo_") != 0 &&
           name.find("__") == std::string::npos;
}

bool ParseNumber(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end && *end == '\0';
}

// Values of pass states: booleans, numbers and the Direct3D names of culling,
// blend factors, comparisons and blend operations.
bool ParseStateValue(const std::string& text, DWORD& value)
{
    static const std::pair<const char*, DWORD> kNames[] = {
        {"false", 0},
        {"true", 1},
        {"none", D3DCULL_NONE},
        {"cw", D3DCULL_CW},
        {"ccw", D3DCULL_CCW},
        {"zero", D3DBLEND_ZERO},
        {"one", D3DBLEND_ONE},
        {"srccolor", D3DBLEND_SRCCOLOR},
        {"invsrccolor", D3DBLEND_INVSRCCOLOR},
        {"srcalpha", D3DBLEND_SRCALPHA},
        {"invsrcalpha", D3DBLEND_INVSRCALPHA},
        {"destalpha", D3DBLEND_DESTALPHA},
        {"invdestalpha", D3DBLEND_INVDESTALPHA},
        {"destcolor", D3DBLEND_DESTCOLOR},
        {"invdestcolor", D3DBLEND_INVDESTCOLOR},
        {"never", D3DCMP_NEVER},
        {"less", D3DCMP_LESS},
        {"equal", D3DCMP_EQUAL},
        {"lessequal", D3DCMP_LESSEQUAL},
        {"greater", D3DCMP_GREATER},
        {"notequal", D3DCMP_NOTEQUAL},
        {"greaterequal", D3DCMP_GREATEREQUAL},
        {"always", D3DCMP_ALWAYS},
        {"add", D3DBLENDOP_ADD},
        {"subtract", D3DBLENDOP_SUBTRACT},
        {"revsubtract", D3DBLENDOP_REVSUBTRACT},
        {"min", D3DBLENDOP_MIN},
        {"max", D3DBLENDOP_MAX},
    };
    std::string lower = Lower(text);
    for (const auto& entry : kNames)
        if (lower == entry.first) {
            value = entry.second;
            return true;
        }
    if (lower.empty())
        return false;
    char* end = nullptr;
    unsigned long number = std::strtoul(lower.c_str(), &end, 0);
    if (!end || *end != '\0' || number > 0xFFFFFFFFul)
        return false;
    value = static_cast<DWORD>(number);
    return true;
}

bool ParseStateName(const std::string& text, D3DRENDERSTATETYPE& state)
{
    static const std::pair<const char*, D3DRENDERSTATETYPE> kStates[] = {
        {"alphablendenable", D3DRS_ALPHABLENDENABLE},
        {"srcblend", D3DRS_SRCBLEND},
        {"destblend", D3DRS_DESTBLEND},
        {"blendop", D3DRS_BLENDOP},
        {"separatealphablendenable", D3DRS_SEPARATEALPHABLENDENABLE},
        {"srcblendalpha", D3DRS_SRCBLENDALPHA},
        {"destblendalpha", D3DRS_DESTBLENDALPHA},
        {"blendopalpha", D3DRS_BLENDOPALPHA},
        {"zenable", D3DRS_ZENABLE},
        {"zwriteenable", D3DRS_ZWRITEENABLE},
        {"zfunc", D3DRS_ZFUNC},
        {"cullmode", D3DRS_CULLMODE},
        {"alphatestenable", D3DRS_ALPHATESTENABLE},
        {"alpharef", D3DRS_ALPHAREF},
        {"alphafunc", D3DRS_ALPHAFUNC},
        {"scissortestenable", D3DRS_SCISSORTESTENABLE},
        {"colorwriteenable", D3DRS_COLORWRITEENABLE},
        {"fillmode", D3DRS_FILLMODE},
    };
    std::string lower = Lower(text);
    for (const auto& entry : kStates)
        if (lower == entry.first) {
            state = entry.second;
            return true;
        }
    return false;
}

// Splits a declaration line into words; a quoted text is one word (with its quotes).
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            i = close == std::string::npos ? line.size() : close + 1;
        } else if (line[i] == '=' || line[i] == ':') {
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '=' &&
                   line[i] != ':')
                ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

int ComponentCount(Effect::Type type)
{
    switch (type) {
    case Effect::Type::Float:
        return 1;
    case Effect::Type::Float2:
        return 2;
    case Effect::Type::Float3:
        return 3;
    case Effect::Type::Float4:
        return 4;
    case Effect::Type::Matrix:
        return 16;
    default:
        return 0;
    }
}

const char* GlslType(Effect::Type type)
{
    switch (type) {
    case Effect::Type::Float:
        return "float";
    case Effect::Type::Float2:
        return "vec2";
    case Effect::Type::Float3:
        return "vec3";
    case Effect::Type::Float4:
        return "vec4";
    case Effect::Type::Matrix:
        return "mat4";
    case Effect::Type::Texture:
        return "sampler2D";
    default:
        return nullptr;
    }
}

} // namespace

ID3DXBuffer* NewMessageBuffer(const std::string& text)
{
    return new MessageBuffer(text);
}

bool ParseEffect(const std::string& source, const D3DXMACRO* defines, std::vector<Effect::Parameter>& parameters,
                 std::vector<Effect::State>& states, std::string& vertex, std::string& fragmentHead,
                 std::string& fragmentBody, int& zeroParameter, int& oneParameter, std::string& messages)
{
    zeroParameter = -1;
    oneParameter = -1;
    std::string zeroName;
    int zeroLine = 0;
    std::string oneName;
    int oneLine = 0;
    enum class Section { Header, Vertex, Fragment };
    Section section = Section::Header;
    bool technique = false;
    bool pass = false;
    int vertexLine = 0;
    int fragmentLine = 0;
    std::string vertexText;
    std::string fragmentText;
    bool usedSamplers[16] = {};
    std::istringstream lines(source);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& text) {
        messages += "(line " + std::to_string(number) + ") " + text + "\n";
    };

    while (std::getline(lines, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::string line = Trim(raw);
        if (line == "@vertex") {
            if (section != Section::Header)
                fail("\"@vertex\" must come once, before \"@fragment\"");
            section = Section::Vertex;
            vertexLine = number + 1;
            continue;
        }
        if (line == "@fragment") {
            if (section != Section::Vertex)
                fail("\"@fragment\" must follow the vertex stage");
            section = Section::Fragment;
            fragmentLine = number + 1;
            continue;
        }
        if (section == Section::Vertex) {
            vertexText += raw + "\n";
            continue;
        }
        if (section == Section::Fragment) {
            fragmentText += raw + "\n";
            continue;
        }
        if (line.empty() || line.compare(0, 2, "//") == 0)
            continue;
        std::vector<std::string> words = Words(line);
        const std::string& keyword = words[0];
        if (keyword == "technique") {
            if (words.size() != 2)
                fail("expected: technique NAME");
            else if (technique)
                fail("only one technique is supported");
            technique = true;
        } else if (keyword == "pass") {
            if (words.size() != 2)
                fail("expected: pass NAME");
            else if (!technique)
                fail("a pass must follow its technique");
            else if (pass)
                fail("only one pass is supported");
            pass = true;
        } else if (keyword == "state") {
            D3DRENDERSTATETYPE state;
            DWORD value = 0;
            if (!pass)
                fail("a state must follow its pass");
            else if (words.size() != 4 || words[2] != "=")
                fail("expected: state NAME = VALUE");
            else if (!ParseStateName(words[1], state))
                fail("unknown state \"" + words[1] + "\"");
            else if (!ParseStateValue(words[3], value))
                fail("bad value \"" + words[3] + "\" of state \"" + words[1] + "\"");
            else
                states.push_back({state, value});
        } else if (keyword == "zero") {
            if (words.size() != 2)
                fail("expected: zero NAME");
            else if (!zeroName.empty())
                fail("only one zero parameter is supported");
            else {
                zeroName = words[1];
                zeroLine = number;
            }
        } else if (keyword == "one") {
            if (words.size() != 2)
                fail("expected: one NAME");
            else if (!oneName.empty())
                fail("only one one parameter is supported");
            else {
                oneName = words[1];
                oneLine = number;
            }
        } else if (keyword == "param") {
            if (words.size() < 3) {
                fail("expected: param TYPE NAME [: SAMPLER] [= VALUE]");
                continue;
            }
            Effect::Parameter parameter;
            static const std::pair<const char*, Effect::Type> kTypes[] = {
                {"float", Effect::Type::Float},       {"float2", Effect::Type::Float2},
                {"float3", Effect::Type::Float3},     {"float4", Effect::Type::Float4},
                {"float4x4", Effect::Type::Matrix},   {"texture", Effect::Type::Texture},
                {"string", Effect::Type::String},
            };
            bool known = false;
            for (const auto& entry : kTypes)
                if (words[1] == entry.first) {
                    parameter.type = entry.second;
                    known = true;
                }
            parameter.name = words[2];
            if (!known) {
                fail("unknown parameter type \"" + words[1] + "\"");
                continue;
            }
            if (!IsIdentifier(parameter.name)) {
                fail("bad parameter name \"" + parameter.name + "\"");
                continue;
            }
            bool duplicate = false;
            for (const auto& other : parameters)
                duplicate = duplicate || other.name == parameter.name;
            if (duplicate) {
                fail("parameter \"" + parameter.name + "\" declared twice");
                continue;
            }
            std::size_t next = 3;
            if (next < words.size() && words[next] == ":") {
                long sampler = next + 1 < words.size() ? std::strtol(words[next + 1].c_str(), nullptr, 10) : -1;
                if (parameter.type != Effect::Type::Texture || next + 1 >= words.size() || sampler < 0 ||
                    sampler > 15 || usedSamplers[sampler]) {
                    fail("bad sampler of \"" + parameter.name + "\"");
                    continue;
                }
                parameter.sampler = static_cast<int>(sampler);
                usedSamplers[sampler] = true;
                next += 2;
            }
            std::vector<std::string> values;
            if (next < words.size()) {
                if (words[next] != "=" || next + 1 >= words.size()) {
                    fail("expected \"= VALUE\" after \"" + parameter.name + "\"");
                    continue;
                }
                values.assign(words.begin() + static_cast<long>(next) + 1, words.end());
            }
            bool good = true;
            if (parameter.type == Effect::Type::Texture) {
                good = values.empty();
            } else if (parameter.type == Effect::Type::String) {
                if (values.size() == 1 && values[0].size() >= 2 && values[0].front() == '"' &&
                    values[0].back() == '"')
                    parameter.text = values[0].substr(1, values[0].size() - 2);
                else
                    good = values.empty();
            } else if (parameter.type == Effect::Type::Matrix && values.size() == 1 && values[0] == "identity") {
                parameter.value[0] = parameter.value[5] = parameter.value[10] = parameter.value[15] = 1.0f;
            } else if (!values.empty()) {
                good = static_cast<int>(values.size()) == ComponentCount(parameter.type);
                for (std::size_t i = 0; good && i < values.size(); ++i)
                    good = ParseNumber(values[i], parameter.value[i]);
            }
            if (!good) {
                fail("bad value of \"" + parameter.name + "\"");
                continue;
            }
            parameters.push_back(parameter);
        } else {
            fail("unknown keyword \"" + keyword + "\"");
        }
    }
    if (!technique || !pass)
        messages += "the source needs one technique with one pass\n";
    if (section != Section::Fragment)
        messages += "the source needs \"@vertex\" and \"@fragment\" stages\n";
    // The float parameter (1 to 4 components) of that name, or -1.
    const auto floatParameter = [&](const std::string& name) {
        int found = -1;
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name == name && ComponentCount(parameters[i].type) >= 1 &&
                ComponentCount(parameters[i].type) <= 4)
                found = static_cast<int>(i);
        return found;
    };
    if (!zeroName.empty()) {
        zeroParameter = floatParameter(zeroName);
        if (zeroParameter < 0)
            messages += "(line " + std::to_string(zeroLine) + ") the zero parameter \"" + zeroName +
                        "\" is no float parameter\n";
    }
    if (!oneName.empty()) {
        oneParameter = floatParameter(oneName);
        if (oneParameter < 0)
            messages += "(line " + std::to_string(oneLine) + ") the one parameter \"" + oneName +
                        "\" is no float parameter\n";
    }
    if (!messages.empty())
        return false;

    // Texture parameters without a sampler take the lowest free ones in order.
    for (auto& parameter : parameters) {
        if (parameter.type != Effect::Type::Texture || parameter.sampler >= 0)
            continue;
        int free = 0;
        while (free < 16 && usedSamplers[free])
            ++free;
        if (free == 16) {
            messages += "too many textures\n";
            return false;
        }
        usedSamplers[free] = true;
        parameter.sampler = free;
    }

    std::string common;
    for (const D3DXMACRO* define = defines; define && define->Name; ++define)
        common += std::string("#define ") + define->Name + " " + (define->Definition ? define->Definition : "") +
                  "\n";
    for (const auto& parameter : parameters)
        if (const char* type = GlslType(parameter.type))
            common += std::string("uniform ") + type + " " + parameter.name + ";\n";
    vertex = VertexPrelude() + common + "#define main vexo_user_main\n#line " + std::to_string(vertexLine) + "\n" +
             vertexText + "#undef main\n" + VertexEpilogue();
    fragmentHead = FragmentPrelude() + common;
    fragmentBody =
        "#define main vexo_user_main\n#line " + std::to_string(fragmentLine) + "\n" + fragmentText + "#undef main\n";
    return true;
}

// ---------------------------------------------------------------------------

Effect::Effect(Device* device, std::vector<Parameter> parameters, std::vector<State> states, Program program,
               std::string vertex, std::string fragmentHead, std::string fragmentBody, int zeroParameter,
               int oneParameter)
    : device_(device),
      parameters_(std::move(parameters)),
      states_(std::move(states)),
      program_(program),
      vertexSource_(std::move(vertex)),
      fragmentHead_(std::move(fragmentHead)),
      fragmentBody_(std::move(fragmentBody)),
      zeroParameter_(zeroParameter),
      oneParameter_(oneParameter)
{
    device_->AddRef();
    device_->MakeCurrent();
    device_->ForgetGlState();
    gl.UseProgram(program_.id);
    for (auto& parameter : parameters_) {
        if (parameter.type == Type::String)
            continue;
        parameter.location = gl.GetUniformLocation(program_.id, parameter.name.c_str());
        if (parameter.type == Type::Texture)
            gl.Uniform1i(parameter.location, parameter.sampler);
    }
}

Effect::~Effect()
{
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

Effect::Parameter* Effect::Find(D3DXHANDLE name)
{
    if (!name)
        return nullptr;
    for (auto& parameter : parameters_)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, const char* name)
{
    if (parent)
        return nullptr;
    Parameter* parameter = Find(name);
    return parameter ? parameter->name.c_str() : nullptr;
}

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
    if (!parameter || parameter->type != Type::Texture || (texture && texture->GetType() != D3DRTYPE_TEXTURE))
        return D3DERR_INVALIDCALL;
    // The effect keeps the texture alive as the device does a bound one: a
    // texture the application has released does not count as live for Reset.
    auto child = [](IDirect3DBaseTexture9* t) { return static_cast<Texture*>(static_cast<IDirect3DTexture9*>(t)); };
    if (texture)
        child(texture)->BindAddRef();
    if (parameter->texture)
        child(parameter->texture)->BindRelease();
    parameter->texture = texture;
    return D3D_OK;
}

HRESULT Effect::GetString(D3DXHANDLE name, const char** text)
{
    Parameter* parameter = Find(name);
    if (!parameter || !text || parameter->type != Type::String)
        return D3DERR_INVALIDCALL;
    *text = parameter->text.c_str();
    return D3D_OK;
}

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
    if (device_->ActivePass() == this)
        device_->SetActivePass(nullptr);
    return D3D_OK;
}

HRESULT Effect::End()
{
    if (!begun_)
        return D3DERR_INVALIDCALL;
    if (inPass_)
        EndPass();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        device_->SetRenderState(it->first, it->second);
    saved_.clear();
    begun_ = false;
    return D3D_OK;
}

Effect::Variant& Effect::BuildVariant(unsigned index)
{
    Variant& variant = variants_[index];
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
        const GLint location =
            parameter.type == Type::String ? -1 : gl.GetUniformLocation(variant.program.id, parameter.name.c_str());
        variant.locations.push_back(location);
        if (parameter.type == Type::Texture)
            gl.Uniform1i(location, parameter.sampler);
    }
    return variant;
}

void Effect::Prepare(bool alphaTest)
{
    unsigned index = alphaTest ? 0 : kWithoutAlphaTest;
    // Whether every component of the parameter equals value.
    const auto holds = [this](int parameterIndex, float value) {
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
    if (index != 0) {
        variant = &variants_[index];
        if (!variant->tried)
            variant = &BuildVariant(index);
        if (variant->program.id == 0)
            variant = nullptr;
    }
    current_ = variant ? &variant->program : &program_;
    device_->UseProgram(current_->id);
    // The values this program's uniforms hold: only changed ones are set.
    Uploaded& uploaded = uploaded_[variant ? index : 0];
    if (uploaded.values.size() != parameters_.size()) {
        uploaded.values.assign(parameters_.size(), {});
        uploaded.known.assign(parameters_.size(), 0);
    }
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const Parameter& parameter = parameters_[i];
        const GLint location = variant ? variant->locations[i] : parameter.location;
        if (location < 0 && parameter.type != Type::Texture)
            continue;
        if (parameter.type != Type::Texture && parameter.type != Type::String) {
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
            device_->BindTexture(unit, texture ? texture->GlTexture() : 0);
            device_->BindSampler(unit, device_->Sampler(unit));
            break;
        }
        default:
            break;
        }
    }
}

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
    if (compilationErrors)
        *compilationErrors = nullptr;
    if (!device || !source || !effect || include || pool)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    const char* text = static_cast<const char*>(source);
    std::string sourceText(text, strnlen(text, sourceLength));

    std::vector<Effect::Parameter> parameters;
    std::vector<Effect::State> states;
    std::string vertex;
    std::string fragmentHead;
    std::string fragmentBody;
    int zeroParameter = -1;
    int oneParameter = -1;
    std::string messages;
    if (!ParseEffect(sourceText, defines, parameters, states, vertex, fragmentHead, fragmentBody, zeroParameter,
                     oneParameter, messages)) {
        if (compilationErrors)
            *compilationErrors = NewMessageBuffer(messages);
        return D3DXERR_INVALIDDATA;
    }
    auto* impl = static_cast<Device*>(device);
    impl->MakeCurrent();
    Program program;
    if (!BuildProgram(vertex, fragmentHead + fragmentBody + FragmentEpilogue(), program, messages)) {
        if (compilationErrors)
            *compilationErrors = NewMessageBuffer(messages);
        return D3DXERR_INVALIDDATA;
    }
    *effect = new Effect(impl, std::move(parameters), std::move(states), program, std::move(vertex),
                         std::move(fragmentHead), std::move(fragmentBody), zeroParameter, oneParameter);
    return D3D_OK;
}
