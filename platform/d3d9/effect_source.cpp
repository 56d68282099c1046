// Effect sources read into parameters, pass states and the GLSL stages.
#include "platform/d3d9/private/effect_source.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace platform::d3d9 {

namespace {

constexpr int kSamplers = 16;

// Blanks alone give an empty text: the first loop takes begin up to end and leaves the second
// nothing to do. The casts to unsigned char matter because the ctype functions are undefined for
// negative values, which a plain char can hold.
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

// The value of the word in a table of (word, value) pairs; false when the
// table lacks the word.
template <class Table, class Value>
bool FindWord(const Table& table, const std::string& word, Value& value)
{
    for (const auto& entry : table)
        if (word == entry.first) {
            value = entry.second;
            return true;
        }
    return false;
}

// A GLSL name of our own: not reserved by GLSL ("gl_", "__") nor by the
// stages' prelude ("d3d_", "vexo_").
bool IsIdentifier(const std::string& name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    // compare() uses what a short name has, so "gl" passes while "gl_x" is refused. The double
    // underscore is looked for in the whole name, not just at its start.
    return name.compare(0, 3, "gl_") != 0 && name.compare(0, 4, "d3d_") != 0 && name.compare(0, 5, "vexo_") != 0 &&
           name.find("__") == std::string::npos;
}

bool ParseNumber(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // The whole word must be a number: in "1.5f" strtof stops at the "f", so the word is refused.
    // value is written even then and counts only when the answer is true.
    value = std::strtof(text.c_str(), &end);
    return end && *end == '\0';
}

// Values of pass states: booleans, numbers and the Direct3D names of culling,
// blend factors, comparisons and blend operations.
bool ParseStateValue(const std::string& text, DWORD& value)
{
    // One table serves all the states, and the state being set is not consulted. The words "zero"
    // and "one" are therefore blend factors; the numbers 0 and 1 are written as digits.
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
    const std::string lower = Lower(text);
    if (FindWord(kNames, lower, value))
        return true;
    if (lower.empty())
        return false;
    char* end = nullptr;
    // Base 0 takes decimal, hexadecimal and octal: "0x10" is 16 and "010" is 8. The range test
    // matters where unsigned long has 64 bits, since the cast to DWORD would drop the upper ones.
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
    return FindWord(kStates, Lower(text), state);
}

bool ParseType(const std::string& text, EffectType& type)
{
    static const std::pair<const char*, EffectType> kTypes[] = {
        {"float", EffectType::Float},     {"float2", EffectType::Float2},   {"float3", EffectType::Float3},
        {"float4", EffectType::Float4},   {"float4x4", EffectType::Matrix}, {"texture", EffectType::Texture},
        {"string", EffectType::String},
    };
    return FindWord(kTypes, text, type);
}

// Splits a declaration line into words; a quoted text is one word (with its quotes).
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    // Each round moves i forward by at least one character, so the loop ends. "=" and ":" are
    // words of their own and also end the word before them: "Base:2" gives "Base", ":" and "2",
    // with or without blanks.
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (line[i] == '"') {
            // A quote that is not closed takes the rest of the line as one word, which SetValue
            // refuses for lack of a closing quote.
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

const char* GlslType(EffectType type)
{
    switch (type) {
    case EffectType::Float:
        return "float";
    case EffectType::Float2:
        return "vec2";
    case EffectType::Float3:
        return "vec3";
    case EffectType::Float4:
        return "vec4";
    case EffectType::Matrix:
        return "mat4";
    case EffectType::Texture:
        return "sampler2D";
    // A text has no GLSL counterpart; on null, ComposeStages writes no uniform for the parameter.
    default:
        return nullptr;
    }
}

// A parameter's value words (after "="): none (zero), a quoted text for a
// text, "identity" for a matrix, else one number per component.
bool SetValue(EffectParameter& parameter, const std::vector<std::string>& values)
{
    switch (parameter.type) {
    case EffectType::Texture:
        return values.empty();
    case EffectType::String:
        // The size test refuses a lone quote, whose single character would pass as both the
        // opening and the closing one. Of the four characters of a quoted ab, the middle two are
        // kept.
        if (values.size() == 1 && values[0].size() >= 2 && values[0].front() == '"' && values[0].back() == '"') {
            parameter.text = values[0].substr(1, values[0].size() - 2);
            return true;
        }
        return values.empty();
    default:
        break;
    }
    if (parameter.type == EffectType::Matrix && values.size() == 1 && values[0] == "identity") {
        // Elements 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix; the others are still
        // zero from the parameter's initializer.
        parameter.value[0] = parameter.value[5] = parameter.value[10] = parameter.value[15] = 1.0f;
        return true;
    }
    if (values.empty())
        return true;
    if (static_cast<int>(values.size()) != ComponentCount(parameter.type))
        return false;
    // A bad word can leave earlier components already written. That does no harm, because
    // ReadParameter then drops the whole parameter.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!ParseNumber(values[i], parameter.value[i]))
            return false;
    return true;
}

// A "zero" or "one" line: the parameter's name and the line naming it.
struct NamedParameter {
    const char* keyword;
    // An empty name means that no such line has been read. The line is kept because FindFloat can
    // note a fault only after the whole source is read.
    std::string name;
    int line = 0;
};

// Reads a source line by line. The declarations come first; "@vertex" and
// "@fragment" open the two stages, whose lines are kept as they are. A fault
// is noted with its line and the reading goes on, so that every fault of a
// source is named at once.
class EffectSourceParser {
public:
    ParsedEffect Parse(const std::string& source, const D3DXMACRO* defines);

private:
    enum class Section { Header, Vertex, Fragment };

    void ReadLine(std::string raw);
    void ReadDeclaration(const std::vector<std::string>& words);
    void ReadTechnique(const std::vector<std::string>& words);
    void ReadPass(const std::vector<std::string>& words);
    void ReadState(const std::vector<std::string>& words);
    void ReadNamed(const std::vector<std::string>& words, NamedParameter& named);
    void ReadParameter(const std::vector<std::string>& words);
    // The source as a whole: its technique, pass and stages, and the zero
    // and one parameters.
    void CheckWhole();
    // The float parameter (1 to 4 components) a zero or one line names, or
    // -1 (noted as a fault).
    int FindFloat(const NamedParameter& named);
    // Texture parameters without a sampler take the lowest free ones in order.
    bool AssignSamplers();
    void ComposeStages(const D3DXMACRO* defines);

    void Fail(const std::string& text) { Note(line_, text); }
    void Note(int line, const std::string& text)
    {
        result_.messages += "(line " + std::to_string(line) + ") " + text + "\n";
    }

    ParsedEffect result_;
    Section section_ = Section::Header;
    int line_ = 0;
    bool technique_ = false;
    bool pass_ = false;
    NamedParameter zero_{"zero", {}, 0};
    NamedParameter one_{"one", {}, 0};
    bool usedSamplers_[kSamplers] = {};
    // Each stage's text and the source line it begins on.
    std::string vertexText_;
    std::string fragmentText_;
    int vertexLine_ = 0;
    int fragmentLine_ = 0;
};

ParsedEffect EffectSourceParser::Parse(const std::string& source, const D3DXMACRO* defines)
{
    std::istringstream lines(source);
    std::string raw;
    while (std::getline(lines, raw)) {
        ++line_;
        ReadLine(std::move(raw));
    }
    // The checks run even after faults, to add their own to the list. AssignSamplers has to wait
    // for the last declaration, because a texture that names its sampler may come after one that
    // does not.
    CheckWhole();
    if (result_.Good() && AssignSamplers())
        ComposeStages(defines);
    // result_ is a member, so a plain return would copy it.
    return std::move(result_);
}

void EffectSourceParser::ReadLine(std::string raw)
{
    // getline cuts at the line feed only, so CRLF line ends leave a carriage return here. The
    // trimmed copy serves to recognise markers and declarations; the stages get raw, so that their
    // lines keep their indentation.
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    const std::string line = Trim(raw);
    if (line == "@vertex") {
        if (section_ != Section::Header)
            Fail("\"@vertex\" must come once, before \"@fragment\"");
        section_ = Section::Vertex;
        vertexLine_ = line_ + 1;
    } else if (line == "@fragment") {
        if (section_ != Section::Vertex)
            Fail("\"@fragment\" must follow the vertex stage");
        // The section changes even after a fault. If "@vertex" is missing, the GLSL lines that
        // follow would otherwise be read as declarations and noted as faults.
        section_ = Section::Fragment;
        fragmentLine_ = line_ + 1;
    } else if (section_ == Section::Vertex) {
        vertexText_ += raw + "\n";
    } else if (section_ == Section::Fragment) {
        fragmentText_ += raw + "\n";
    } else if (!line.empty() && line.compare(0, 2, "//") != 0) {
        // The line is not empty, so Words gives at least one word and ReadDeclaration may read
        // words[0]. A "//" comment needs a line to itself: after a declaration it would be split
        // into further words.
        ReadDeclaration(Words(line));
    }
}

void EffectSourceParser::ReadDeclaration(const std::vector<std::string>& words)
{
    const std::string& keyword = words[0];
    if (keyword == "technique")
        ReadTechnique(words);
    else if (keyword == "pass")
        ReadPass(words);
    else if (keyword == "state")
        ReadState(words);
    else if (keyword == "zero")
        ReadNamed(words, zero_);
    else if (keyword == "one")
        ReadNamed(words, one_);
    else if (keyword == "param")
        ReadParameter(words);
    else
        Fail("unknown keyword \"" + keyword + "\"");
}

// A technique or pass line counts even when it is faulty, so that one fault
// is not named again by the lines after it.
void EffectSourceParser::ReadTechnique(const std::vector<std::string>& words)
{
    if (words.size() != 2)
        Fail("expected: technique NAME");
    else if (technique_)
        Fail("only one technique is supported");
    technique_ = true;
}

void EffectSourceParser::ReadPass(const std::vector<std::string>& words)
{
    if (words.size() != 2)
        Fail("expected: pass NAME");
    else if (!technique_)
        Fail("a pass must follow its technique");
    else if (pass_)
        Fail("only one pass is supported");
    pass_ = true;
}

void EffectSourceParser::ReadState(const std::vector<std::string>& words)
{
    // Left unset until ParseStateName succeeds; of the branches below, just the last one reads it.
    // The chain notes only the first fault of a line.
    D3DRENDERSTATETYPE state;
    DWORD value = 0;
    if (!pass_)
        Fail("a state must follow its pass");
    else if (words.size() != 4 || words[2] != "=")
        Fail("expected: state NAME = VALUE");
    else if (!ParseStateName(words[1], state))
        Fail("unknown state \"" + words[1] + "\"");
    else if (!ParseStateValue(words[3], value))
        Fail("bad value \"" + words[3] + "\" of state \"" + words[1] + "\"");
    else
        result_.states.push_back({state, value});
}

void EffectSourceParser::ReadNamed(const std::vector<std::string>& words, NamedParameter& named)
{
    const std::string keyword = named.keyword;
    if (words.size() != 2) {
        Fail("expected: " + keyword + " NAME");
    } else if (!named.name.empty()) {
        Fail("only one " + keyword + " parameter is supported");
    } else {
        // The name is not looked up yet, since its parameter may be declared further down;
        // CheckWhole does that after the last line.
        named.name = words[1];
        named.line = line_;
    }
}

// param TYPE NAME [: SAMPLER] [= VALUE]
void EffectSourceParser::ReadParameter(const std::vector<std::string>& words)
{
    if (words.size() < 3) {
        Fail("expected: param TYPE NAME [: SAMPLER] [= VALUE]");
        return;
    }
    EffectParameter parameter;
    parameter.name = words[2];
    if (!ParseType(words[1], parameter.type)) {
        Fail("unknown parameter type \"" + words[1] + "\"");
        return;
    }
    if (!IsIdentifier(parameter.name)) {
        Fail("bad parameter name \"" + parameter.name + "\"");
        return;
    }
    // With unique names, FindFloat can match at most one parameter and no uniform is declared
    // twice in a stage.
    for (const EffectParameter& other : result_.parameters) {
        if (other.name == parameter.name) {
            Fail("parameter \"" + parameter.name + "\" declared twice");
            return;
        }
    }
    std::size_t next = 3;
    if (next < words.size() && words[next] == ":") {
        // In "param texture Base : 2", next is 3 at the colon, the sampler is 2, and next then
        // becomes 5, the end of the words. A colon with nothing after it gives -1, which the range
        // test refuses.
        const long sampler = next + 1 < words.size() ? std::strtol(words[next + 1].c_str(), nullptr, 10) : -1;
        // The range is tested before sampler is used as an index into usedSamplers_.
        if (parameter.type != EffectType::Texture || sampler < 0 || sampler >= kSamplers ||
            usedSamplers_[sampler]) {
            Fail("bad sampler of \"" + parameter.name + "\"");
            return;
        }
        parameter.sampler = static_cast<int>(sampler);
        usedSamplers_[sampler] = true;
        next += 2;
    }
    std::vector<std::string> values;
    if (next < words.size()) {
        // An "=" needs a word after it, so SetValue gets an empty list only for a declaration that
        // has no value.
        if (words[next] != "=" || next + 1 >= words.size()) {
            Fail("expected \"= VALUE\" after \"" + parameter.name + "\"");
            return;
        }
        // For "param float3 Dir = 0 1 0", next is 3 and the words from index 4 on are the three
        // numbers. Blanks separate them; a comma would stay on its number and make ParseNumber
        // refuse it.
        values.assign(words.begin() + static_cast<long>(next) + 1, words.end());
    }
    if (!SetValue(parameter, values)) {
        Fail("bad value of \"" + parameter.name + "\"");
        return;
    }
    result_.parameters.push_back(std::move(parameter));
}

void EffectSourceParser::CheckWhole()
{
    if (!technique_ || !pass_)
        result_.messages += "the source needs one technique with one pass\n";
    if (section_ != Section::Fragment)
        result_.messages += "the source needs \"@vertex\" and \"@fragment\" stages\n";
    // Both results are indices into result_.parameters. They stay right because AssignSamplers
    // later changes the parameters in place, without adding or reordering them.
    result_.zeroParameter = FindFloat(zero_);
    result_.oneParameter = FindFloat(one_);
}

int EffectSourceParser::FindFloat(const NamedParameter& named)
{
    // The zero and one lines are optional, so their absence gives -1 without a fault.
    if (named.name.empty())
        return -1;
    int found = -1;
    const auto& parameters = result_.parameters;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // The count alone sorts out the types: 16 excludes a matrix, 0 a texture or a text.
        const int components = ComponentCount(parameters[i].type);
        if (parameters[i].name == named.name && components >= 1 && components <= 4)
            found = static_cast<int>(i);
    }
    if (found < 0)
        Note(named.line, std::string("the ") + named.keyword + " parameter \"" + named.name +
                             "\" is no float parameter");
    return found;
}

bool EffectSourceParser::AssignSamplers()
{
    for (EffectParameter& parameter : result_.parameters) {
        if (parameter.type != EffectType::Texture || parameter.sampler >= 0)
            continue;
        // With textures A, B : 0 and C declared in that order, B already holds 0, so A takes 1 and
        // C takes 2. free reaches 16 only when every sampler is taken.
        int free = 0;
        while (free < kSamplers && usedSamplers_[free])
            ++free;
        if (free == kSamplers) {
            result_.messages += "too many textures\n";
            return false;
        }
        usedSamplers_[free] = true;
        parameter.sampler = free;
    }
    return true;
}

// Each stage: the prelude, the defines and the parameters as uniforms, then
// the source's text with its main renamed (the closing code calls it) and
// #line naming the source's own lines in compile messages.
void EffectSourceParser::ComposeStages(const D3DXMACRO* defines)
{
    std::string common;
    for (const D3DXMACRO* define = defines; define && define->Name; ++define)
        common += std::string("#define ") + define->Name + " " + (define->Definition ? define->Definition : "") +
                  "\n";
    for (const EffectParameter& parameter : result_.parameters)
        if (const char* type = GlslType(parameter.type))
            common += std::string("uniform ") + type + " " + parameter.name + ";\n";
    // The text is empty or ends with the line feed ReadLine added, so "#undef main" starts a line
    // of its own, as a directive must.
    const auto stage = [](int line, const std::string& text) {
        return "#define main vexo_user_main\n#line " + std::to_string(line) + "\n" + text + "#undef main\n";
    };
    // The fragment stage is cut just ahead of its #line, so macros put between the two parts do
    // not shift the line numbers of compile messages.
    result_.vertex = VertexPrelude() + common + stage(vertexLine_, vertexText_) + VertexEpilogue();
    result_.fragmentHead = FragmentPrelude() + common;
    result_.fragmentBody = stage(fragmentLine_, fragmentText_);
}

} // namespace

// SetValue takes this as the number of words to expect, and FindFloat as its test for a float
// type, so a new type that holds floats needs its count here.
int ComponentCount(EffectType type)
{
    switch (type) {
    case EffectType::Float:
        return 1;
    case EffectType::Float2:
        return 2;
    case EffectType::Float3:
        return 3;
    case EffectType::Float4:
        return 4;
    case EffectType::Matrix:
        return 16;
    default:
        return 0;
    }
}

ParsedEffect ParseEffect(const std::string& source, const D3DXMACRO* defines)
{
    // Each call has a parser of its own, because Parse does not reset the line count, section or
    // taken samplers.
    return EffectSourceParser().Parse(source, defines);
}

} // namespace platform::d3d9
