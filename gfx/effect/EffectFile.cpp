// Parser of the effect format: a small tokenizer (comments, names, numbers, punctuation and
// """-quoted GLSL blocks) and a recursive-descent reader that stops at the first error.
#include "gfx/effect/EffectFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "gfx/effect/EffectStates.h"

namespace gfx {
namespace {

// Turns effect text into an EffectFile. The lexer hands out one token at a time and the parser
// holds just the current one: a rule starts on its first token and, when it succeeds, leaves the
// token after its last one current. A false result travels up to Run, and the first message
// written is the one the caller sees. Parameters, shared code and techniques gather in one
// EffectFile, which is handed out only when the whole text has parsed. The check for the format
// uses the same lexer on the opening words alone.
constexpr uint32_t kMaxArray = 1024;

// For a Code token, text is the GLSL between the quotes; for End it is empty. line is where the
// token starts.
struct Token {
  enum class Kind { End, Name, Number, Code, Punct };
  Kind kind = Kind::End;
  std::string text;
  uint32_t line = 1;
};

// Walks a view it does not own, so the text must outlive it; token texts are copies. Code that
// moves pos_ past a newline must also raise line_, or later messages name the wrong line.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Reads the next token; false with *error set on a malformed one.
  bool Next(Token* t, std::string* error) {
    SkipSpace();
    // Taken before the token is read, so a GLSL block of many lines is reported at the line it
    // opens on.
    t->line = line_;
    t->text.clear();
    // The end of the text is a token, not an error, and further calls return it again.
    if (pos_ >= text_.size()) {
      t->kind = Token::Kind::End;
      return true;
    }
    const char c = text_[pos_];
    if (text_.compare(pos_, 3, "\"\"\"") == 0) {
      const size_t end = text_.find("\"\"\"", pos_ + 3);
      // The block's newlines are not counted yet, so the message points at the opening quotes.
      if (end == std::string_view::npos) return Fail(error, "unterminated \"\"\" block");
      t->kind = Token::Kind::Code;
      t->text = std::string(text_.substr(pos_ + 3, end - pos_ - 3));
      for (char ch : t->text) line_ += ch == '\n';
      pos_ = end + 3;
      return true;
    }
    // The casts matter: the character functions are undefined for negative values, which a plain
    // char can hold for bytes above 127.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t->kind = Token::Kind::Name;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
        t->text += text_[pos_++];
      return true;
    }
    // A sign is taken only at the start or right after an e, so "1e-5" is one token while "1-2"
    // gives "1" and "-2". Letters are taken too, which makes "1.0f" one token that NumberValue
    // then refuses.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      t->kind = Token::Kind::Number;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' ||
              ((text_[pos_] == '-' || text_[pos_] == '+') &&
               (t->text.empty() || t->text.back() == 'e' || t->text.back() == 'E'))))
        t->text += text_[pos_++];
      return true;
    }
    if (std::strchr("{}[]=;,|", c) != nullptr) {
      t->kind = Token::Kind::Punct;
      t->text = std::string(1, c);
      ++pos_;
      return true;
    }
    return Fail(error, std::string("unexpected character '") + (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "?") + "'");
  }

  uint32_t Line() const { return line_; }

 private:
  // error may be null, as it is when IsGlslEffect only wants a yes or no.
  bool Fail(std::string* error, const std::string& why) {
    if (error) *error = "line " + std::to_string(line_) + ": " + why;
    return false;
  }

  // Runs before every token. A line comment stops short of its newline, which the first branch
  // then counts; block comments count their own.
  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_, ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (text_.compare(pos_, 2, "//") == 0) {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (text_.compare(pos_, 2, "/*") == 0) {
        const size_t end = text_.find("*/", pos_ + 2);
        const size_t stop = end == std::string_view::npos ? text_.size() : end + 2;
        for (size_t i = pos_; i < stop; ++i) line_ += text_[i] == '\n';
        pos_ = stop;
      } else {
        break;
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  uint32_t line_ = 1;
};

// Good for one Run, which moves the finished file out.
class Parser {
 public:
  Parser(std::string_view text, std::string* error) : lex_(text), error_(error) {}

  std::optional<EffectFile> Run() {
    // Loads the first token, which every rule expects to find in tok_.
    if (!Advance()) return std::nullopt;
    if (!ExpectName("effect") || !ExpectName("glsl")) return std::nullopt;
    // Compared as text, so "1.0" is refused as well.
    if (tok_.kind != Token::Kind::Number || tok_.text != "1")
      return Fail("unsupported effect format version '" + tok_.text + "'");
    if (!Advance() || !Expect(";")) return std::nullopt;
    while (tok_.kind != Token::Kind::End) {
      if (tok_.kind != Token::Kind::Name) return Fail("expected a declaration, got '" + tok_.text + "'");
      // Copied because the rules overwrite tok_ as they advance.
      const std::string word = tok_.text;
      bool ok = false;
      if (word == "technique") ok = Technique();
      else if (word == "texture") ok = Texture();
      else if (word == "code") ok = Code();
      else if (word == "float" || word == "float2" || word == "float3" || word == "float4" ||
               word == "float4x4")
        ok = Float(word);
      else
        return Fail("unknown declaration '" + word + "'");
      if (!ok) return std::nullopt;
    }
    // Effect starts on technique 0 without a check, so at least one must exist.
    if (file_.techniques.empty()) return Fail("no technique");
    return std::move(file_);
  }

 private:
  // Keeps the first message, so failures reported while the rules unwind do not replace the cause.
  // Run returns the result directly; the bool rules call this for its message and then return
  // false.
  std::nullopt_t Fail(const std::string& why) {
    if (error_ && error_->empty()) *error_ = "line " + std::to_string(tok_.line) + ": " + why;
    failed_ = true;
    return std::nullopt;
  }

  bool Advance() {
    std::string e;
    if (!lex_.Next(&tok_, &e)) {
      // Lexer messages already carry their line, so none is added here.
      if (error_ && error_->empty()) *error_ = e;
      failed_ = true;
      return false;
    }
    return true;
  }

  bool Is(const char* punct) const { return tok_.kind == Token::Kind::Punct && tok_.text == punct; }

  // Checks the current token and steps past it. False can also mean that the token after it is
  // malformed.
  bool Expect(const char* punct) {
    if (!Is(punct)) {
      Fail(std::string("expected '") + punct + "', got '" + tok_.text + "'");
      return false;
    }
    return Advance();
  }

  bool ExpectName(const char* word) {
    if (tok_.kind != Token::Kind::Name || tok_.text != word) {
      Fail(std::string("expected '") + word + "', got '" + tok_.text + "'");
      return false;
    }
    return Advance();
  }

  // The text is copied out before Advance, which would overwrite it.
  bool Name(std::string* out, const char* what) {
    if (tok_.kind != Token::Kind::Name) {
      Fail(std::string("expected ") + what + ", got '" + tok_.text + "'");
      return false;
    }
    *out = tok_.text;
    return Advance();
  }

  // Texture, technique and pass declarations may end with or without a semicolon.
  bool OptionalSemicolon() { return Is(";") ? Advance() : true; }

  bool NumberValue(float* out) {
    if (tok_.kind != Token::Kind::Number) {
      Fail("expected a number, got '" + tok_.text + "'");
      return false;
    }
    char* end = nullptr;
    const float v = std::strtof(tok_.text.c_str(), &end);
    // The whole token must be used up: "1.0f" stops at the f and fails. The finite test refuses
    // values too large for a float, such as "1e99".
    if (end != tok_.text.c_str() + tok_.text.size() || !std::isfinite(v)) {
      Fail("bad number '" + tok_.text + "'");
      return false;
    }
    *out = v;
    return Advance();
  }

  // A number or a brace list of them, at most max values.
  bool Initialiser(std::vector<float>* values, size_t max) {
    values->clear();
    const bool list = Is("{");
    if (list && !Advance()) return false;
    do {
      // Tested before each number, so "{}" gives no values and "{1, 2,}" gives two.
      if (list && Is("}")) break;
      float v;
      if (!NumberValue(&v)) return false;
      values->push_back(v);
      // Checked after each value, so a long list stops at the first one too many.
      if (values->size() > max) {
        Fail("more than " + std::to_string(max) + " initial values");
        return false;
      }
      // A bare number is complete here, as NumberValue has already stepped past it.
      if (!list) return true;
    } while (Is(",") && Advance());
    return Expect("}");
  }

  // Float and texture parameters share one set of names because both become uniforms in the same
  // GLSL. The gl_ prefix belongs to GLSL itself.
  bool NewName(const std::string& name) {
    if (name.rfind("gv_", 0) == 0 || name.rfind("gl_", 0) == 0) {
      Fail("name '" + name + "' is reserved");
      return false;
    }
    if (!names_.insert(name).second) {
      Fail("'" + name + "' declared twice");
      return false;
    }
    return true;
  }

  bool Float(const std::string& type) {
    if (!Advance()) return false;
    EffectParam p;
    p.kind = EffectParam::Kind::Float;
    // The sixth character gives the width: "float3" has '3' there, so cols becomes 3. A plain
    // float keeps the default shape.
    if (type == "float4x4") p.rows = 4, p.cols = 4;
    else if (type != "float") p.cols = uint32_t(type[5] - '0');
    if (!Name(&p.name, "a parameter name") || !NewName(p.name)) return false;
    if (Is("[")) {
      if (!Advance()) return false;
      float n = 0;
      if (!NumberValue(&n)) return false;
      // Done before the cast, which would turn 2.5 into 2. With this limit 0, 2.5 and 1025 are all
      // refused.
      if (n < 1 || n > kMaxArray || n != std::floor(n)) {
        Fail("array size must be 1 to " + std::to_string(kMaxArray));
        return false;
      }
      p.array = uint32_t(n);
      if (!Expect("]")) return false;
    }
    // Zeroed first, so a short initialiser fills from the front: float4 with {1, 2} holds 1, 2, 0,
    // 0.
    p.values.assign(p.Floats(), 0.0f);
    if (Is("=")) {
      if (!Advance()) return false;
      std::vector<float> init;
      if (!Initialiser(&init, p.Floats())) return false;
      std::copy(init.begin(), init.end(), p.values.begin());
    }
    // The order of params matters: BeginPass hands out texture stages in this order.
    file_.params.push_back(std::move(p));
    return Expect(";");
  }

  bool Texture() {
    if (!Advance()) return false;
    EffectParam p;
    p.kind = EffectParam::Kind::Texture;
    if (!Name(&p.name, "a texture name") || !NewName(p.name)) return false;
    if (Is("{")) {
      if (!Advance()) return false;
      // Text that ends inside the braces does not loop forever, because Name refuses the End
      // token.
      while (!Is("}")) {
        std::string state;
        if (!Name(&state, "a sampler state") || !Expect("=")) return false;
        if (state == "Absent") {
          std::vector<float> c;
          if (!Initialiser(&c, 4)) return false;
          if (c.size() != 4) {
            Fail("Absent needs four values (red, green, blue, alpha)");
            return false;
          }
          // The file lists red, green, blue, alpha, and the shifts place them as ARGB. {1, 0, 0,
          // 1} becomes 0xFFFF0000, and 0.5 rounds from 127.5 to 128.
          uint32_t argb = 0;
          const int shift[4] = {16, 8, 0, 24};
          for (int i = 0; i < 4; ++i)
            argb |= uint32_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255)) << shift[i];
          p.absent = argb;
        } else {
          EffectStateName s{};
          uint32_t v = 0;
          if (!StateValue(state, true, &s, &v)) return false;
          // Kept in file order; when a state is repeated, the last one is applied last and wins.
          p.sampler_states.emplace_back(s.state, v);
        }
        if (!Expect(";")) return false;
      }
      if (!Advance()) return false;
    }
    file_.params.push_back(std::move(p));
    return OptionalSemicolon();
  }

  bool Code() {
    if (!Advance() || !Expect("=")) return false;
    if (tok_.kind != Token::Kind::Code) {
      Fail("expected a \"\"\" block of GLSL");
      return false;
    }
    // Several code blocks add up in file order. The newline keeps the end of one block from
    // joining the start of the next.
    file_.code += tok_.text + "\n";
    return Advance() && Expect(";");
  }

  // The text of a state value: names, numbers and '|' up to the ';'.
  // The value after "`state` =": the state (a sampler state or a pass state) and its value,
  // or false (reported) when either is unknown.
  bool StateValue(const std::string& state, bool sampler, EffectStateName* name,
                  uint32_t* value) {
    const std::optional<EffectStateName> s = FindEffectState(state, sampler);
    if (!s) {
      Fail((sampler ? "unknown sampler state '" : "unknown state '") + state + "'");
      return false;
    }
    // The found state is passed on with this text, so the value is read as one for that state.
    std::string text;
    if (!Value(&text)) return false;
    const std::optional<uint32_t> v = ParseEffectStateValue(*s, text);
    if (!v) {
      Fail("bad value '" + text + "' for " + state);
      return false;
    }
    *name = *s;
    *value = *v;
    return true;
  }

  // Tokens are joined without spaces, so "A | B" becomes "A|B". Reading stops at the first other
  // token, and the callers of StateValue then require a semicolon.
  bool Value(std::string* out) {
    out->clear();
    while (tok_.kind == Token::Kind::Name || tok_.kind == Token::Kind::Number || Is("|")) {
      *out += tok_.text;
      if (!Advance()) return false;
    }
    if (out->empty()) {
      Fail("expected a value, got '" + tok_.text + "'");
      return false;
    }
    return true;
  }

  bool Technique() {
    if (!Advance()) return false;
    EffectTechnique t;
    if (!Name(&t.name, "a technique name")) return false;
    // Technique names are checked against each other and not against names_, so a technique may
    // share its name with a parameter.
    for (const EffectTechnique& other : file_.techniques)
      if (other.name == t.name) {
        Fail("technique '" + t.name + "' declared twice");
        return false;
      }
    if (!Expect("{")) return false;
    while (!Is("}")) {
      // Caught here so the message names the open technique rather than a missing "pass".
      if (tok_.kind == Token::Kind::End) {
        Fail("technique '" + t.name + "' is not closed");
        return false;
      }
      if (!Pass(&t)) return false;
    }
    if (!Advance()) return false;
    if (t.passes.empty()) {
      Fail("technique '" + t.name + "' has no pass");
      return false;
    }
    file_.techniques.push_back(std::move(t));
    return OptionalSemicolon();
  }

  bool Pass(EffectTechnique* t) {
    EffectPass pass;
    // Taken before ExpectName moves on, so it is the line of the word "pass".
    pass.line = tok_.line;
    if (!ExpectName("pass")) return false;
    // The name is optional: for "pass {" the current token is already the brace.
    if (tok_.kind == Token::Kind::Name && !Name(&pass.name, "a pass name")) return false;
    if (!Expect("{")) return false;
    while (!Is("}")) {
      if (tok_.kind == Token::Kind::End) {
        Fail("pass is not closed");
        return false;
      }
      std::string state;
      if (!Name(&state, "a state name")) return false;
      uint32_t stage = 0;
      if (Is("[")) {
        if (!Advance()) return false;
        float n = 0;
        if (!NumberValue(&n)) return false;
        // Tested before the cast, because converting a negative float to unsigned is undefined.
        if (n < 0 || n > 7 || n != std::floor(n)) {
          Fail("stage must be 0 to 7");
          return false;
        }
        stage = uint32_t(n);
        if (!Expect("]")) return false;
      }
      if (!Expect("=")) return false;
      // Shader code is stored as written; Effect adds the uniform declarations and shared code
      // when it builds the pass.
      if (state == "VertexShader" || state == "PixelShader") {
        if (tok_.kind != Token::Kind::Code) {
          Fail(state + " needs a \"\"\" block of GLSL");
          return false;
        }
        (state == "VertexShader" ? pass.vertex : pass.fragment) = tok_.text;
        if (!Advance()) return false;
      } else {
        EffectStateName s{};
        uint32_t v = 0;
        if (!StateValue(state, false, &s, &v)) return false;
        if (s.kind == EffectState::Kind::Render && stage != 0) {
          Fail(state + " takes no stage");
          return false;
        }
        // Kept in file order, which is the order BeginPass applies them in.
        pass.states.push_back({s.kind, stage, s.state, v});
      }
      if (!Expect(";")) return false;
    }
    if (!Advance()) return false;
    t->passes.push_back(std::move(pass));
    return OptionalSemicolon();
  }

  Lexer lex_;
  std::string* error_;
  Token tok_;
  EffectFile file_;
  std::set<std::string> names_;
  bool failed_ = false;
};

}  // namespace

// The result must match the shape Float stored: float4 tint gives "uniform vec4 tint;", and
// float4x4 bones[3] gives "uniform mat4 bones[3];".
std::string EffectParam::GlslDeclaration() const {
  std::string type;
  if (kind == Kind::Texture) return "uniform sampler2D " + name + ";";
  if (rows == 4) type = "mat4";
  else if (cols == 1) type = "float";
  else type = "vec" + std::to_string(cols);
  std::string s = "uniform " + type + " " + name;
  // Zero means no array. An array of one keeps its brackets, since GLSL code indexes it.
  if (array != 0) s += "[" + std::to_string(array) + "]";
  return s + ";";
}

// The pointer leads into params and holds only while that vector is unchanged. An unknown name
// gives null.
const EffectParam* EffectFile::FindParam(std::string_view name) const {
  for (const EffectParam& p : params)
    if (p.name == name) return &p;
  return nullptr;
}

bool IsGlslEffect(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A bounded look at the start: the words and the version must appear within the first 4096
  // bytes, after any comments.
  Lexer lex(text.substr(0, std::min<size_t>(text.size(), 4096)));
  const char* words[] = {"effect", "glsl"};
  Token t;
  for (const char* w : words) {
    if (!lex.Next(&t, nullptr) || t.kind != Token::Kind::Name || t.text != w) return false;
  }
  // Any number passes here, so a file with another version reaches the parser and gets its message
  // about the version.
  return lex.Next(&t, nullptr) && t.kind == Token::Kind::Number;
}

std::optional<EffectFile> ParseEffectFile(std::string_view text, std::string* error) {
  std::string local;
  std::string* e = error ? error : &local;
  // Cleared first because the parser writes only to an empty message; old text would hide the new
  // error. After success it stays empty.
  e->clear();
  return Parser(text, e).Run();
}

}  // namespace gfx
