// Preparation of X files before the importer sees them (see PrepareXFile in XMesh.h).
//
// Text: a real count never exceeds the bytes of the file, so any integer literal larger than
// that (and than a floor that leaves small files room for times and flags) refuses the file;
// negative integer literals get a ".0" so that the importer can only read them as floats.
// Binary: the importer reads a number as the next element of the current list or, when no list
// is open, as the four bytes after whatever token comes next. Where a data object that sizes an
// array starts, we replay exactly those reads and check each count against the bytes left.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/mesh/XMesh.h"

namespace gfx {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Data objects whose numbers the importer reads; the contents of any other object (templates,
// DeclData, FVFData, effect instances...) are skipped by it token by token.
bool ReadByImporter(const std::string& type) {
  static const char* const kTypes[] = {
      "",  // the top level
      "Frame", "FrameTransformMatrix", "Mesh", "MeshNormals", "MeshTextureCoords",
      "MeshVertexColors", "MeshMaterialList", "Material", "SkinWeights", "XSkinMeshHeader",
      "AnimTicksPerSecond", "AnimationSet", "Animation", "AnimationKey", "AnimationOptions"};
  for (const char* t : kTypes)
    if (type == t) return true;
  return false;
}

uint64_t Limit(size_t size) { return std::max<uint64_t>(size, 1u << 20); }

std::string TooLarge(uint64_t value) {
  return "count " + std::to_string(value) + " is larger than the file could hold";
}

// The importer's number reading, replayed over binary or text data.
class Numbers {
 public:
  virtual ~Numbers() = default;
  virtual uint32_t Int() = 0;
  virtual void Float() = 0;
  virtual size_t Left() const = 0;
  // The fewest bytes one integer or one float takes in the file.
  virtual uint64_t IntBytes() const = 0;
  virtual uint64_t FloatBytes() const = 0;
  // The quoted name SkinWeights starts with; false where the importer would give up.
  virtual bool String() = 0;
};

// Binary: a number is the next element of the open list or, with no list open, the four bytes
// after the next token.
class BinaryNumbers : public Numbers {
 public:
  BinaryNumbers(std::span<const uint8_t> b, size_t at, bool doubles)
      : b_(b), p_(at), float_size_(doubles ? 8 : 4) {}
  size_t Left() const override { return b_.size() - p_; }
  uint64_t IntBytes() const override { return 4; }
  uint64_t FloatBytes() const override { return float_size_; }
  uint16_t Word() {
    if (Left() < 2) {
      p_ = b_.size();
      return 0;
    }
    const uint16_t w = uint16_t(b_[p_] | b_[p_ + 1] << 8);
    p_ += 2;
    return w;
  }
  uint32_t Dword() {
    if (Left() < 4) {
      p_ = b_.size();
      return 0;
    }
    const uint32_t v = Le32(&b_[p_]);
    p_ += 4;
    return v;
  }
  uint32_t Int() override { return Number(6, 4); }
  void Float() override { Number(7, float_size_); }
  // The head of a data object: an optional name (any one token), then '{'. False when the
  // importer would fail.
  bool Head() {
    uint16_t w = Word();
    if (w != 0x0a) {
      uint64_t skip = 0;
      if (w == 1 || w == 2) skip = uint64_t(Dword()) + (w == 2 ? 2 : 0);
      if (w == 3) skip = 4;
      if (w == 5) skip = 16;
      if (w == 6 || w == 7) skip = uint64_t(Dword()) * (w == 7 ? float_size_ : 4);
      if (skip > Left()) return false;
      p_ += skip;
      w = Word();
    }
    return w == 0x0a;
  }
  bool String() override {  // a name or string token, as the importer takes one
    const uint16_t w = Word();
    if (w != 1 && w != 2) return true;
    const uint32_t n = Dword();
    if (n > Left()) return false;
    p_ += n + (w == 2 ? 2 : 0);
    return p_ <= b_.size();
  }

 private:
  uint32_t Number(uint16_t list, size_t size) {
    if (count_ == 0 && Left() >= 2) {
      const uint16_t w = Word();
      count_ = (w == list && Left() >= 4) ? Dword() : 1;
    }
    --count_;
    if (Left() >= size) {
      const uint32_t v = Le32(&b_[p_]);
      p_ += size;
      return v;
    }
    p_ = b_.size();
    return 0;
  }

  std::span<const uint8_t> b_;
  size_t p_;
  size_t float_size_;
  uint32_t count_ = 0;
};

// Text: numbers are read one after the other, separators between them; whitespace and comments
// (from "//" or '#' at the start of a token to the end of the line) are skipped as the importer
// skips them. A non-number where a number is due makes the importer give up, so the replay ends
// there too (Int returns 0).
class TextNumbers : public Numbers {
 public:
  TextNumbers(std::span<const uint8_t> b, size_t at) : b_(b), p_(at) {}
  size_t Left() const override { return b_.size() - p_; }
  uint64_t IntBytes() const override { return 1; }  // one digit
  uint64_t FloatBytes() const override { return 1; }
  uint32_t Int() override {
    Skip();
    uint64_t v = 0;
    bool any = false;
    while (p_ < b_.size() && std::isdigit(b_[p_])) v = std::min<uint64_t>(v * 10 + (b_[p_++] - '0'), ~0u), any = true;
    if (!any) p_ = b_.size();
    return uint32_t(v);
  }
  void Float() override {
    Skip();
    // The importer's spellings of undefined values.
    for (const char* odd : {"-1.#IND00", "1.#IND00", "1.#QNAN0"}) {
      const size_t n = std::strlen(odd);
      if (Left() >= n && std::memcmp(&b_[p_], odd, n) == 0) {
        p_ += n;
        return;
      }
    }
    while (p_ < b_.size() && (std::isalnum(b_[p_]) || b_[p_] == '.' || b_[p_] == '-' || b_[p_] == '+')) ++p_;
  }
  bool String() override {
    Skip(false);
    if (p_ >= b_.size() || b_[p_] != '"') return false;
    while (++p_ < b_.size() && b_[p_] != '"') {
    }
    ++p_;
    return p_ < b_.size() && b_[p_] == ';';
  }

 private:
  void Skip(bool separators = true) {
    while (p_ < b_.size()) {
      const uint8_t c = b_[p_];
      if (std::isspace(c) || (separators && (c == ',' || c == ';'))) {
        ++p_;
      } else if (c == '#' || (c == '/' && p_ + 1 < b_.size() && b_[p_ + 1] == '/')) {
        while (p_ < b_.size() && b_[p_] != '\n') ++p_;
      } else {
        break;
      }
    }
  }
  std::span<const uint8_t> b_;
  size_t p_;
};

// The most corners one face may have.
constexpr uint32_t kMaxCorners = 1024;

// What a Mesh declared, which its children must match.
struct MeshShape {
  uint32_t vertices = 0;
  std::vector<uint32_t> faces;
  int normals = 0, material_lists = 0;  // children seen
};

// Checks the counts and indices of one data object that sizes or indexes arrays, read from just
// after its '{'; empty when they fit. shape is what the enclosing Mesh declared (a Mesh fills it).
std::string CheckObject(const std::string& type, Numbers& r, MeshShape* shape) {
  // count elements of ints integers and floats floats each must fit in the bytes left.
  auto check = [&](uint64_t count, uint64_t ints, uint64_t floats) {
    const uint64_t each = ints * r.IntBytes() + floats * r.FloatBytes();
    return count * each > r.Left() ? TooLarge(count) : std::string();
  };
  if (type == "Mesh" || type == "MeshNormals") {
    const bool normals = type == "MeshNormals";
    const uint32_t n = r.Int();
    if (std::string e = check(n, 0, 3); !e.empty()) return e;
    for (uint64_t i = 0; i < 3ull * n; ++i) r.Float();
    if (n > 0 && r.Left() == 0) return "mesh data ends inside its vertices";
    const uint32_t faces = r.Int();
    if (std::string e = check(faces, 1, 0); !e.empty()) return e;
    // The importer indexes positions and normals with these without checking them, and reads
    // as many normal indices per face as the face has corners.
    if (normals && faces != shape->faces.size()) return {};  // refused by the importer
    if (normals && ++shape->normals > 1) return "a mesh with two normal sets";
    if (!normals) *shape = MeshShape{n, {}, 0, 0};
    for (uint32_t f = 0; f < faces; ++f) {
      const uint32_t k = r.Int();
      if (std::string e = check(k, 1, 0); !e.empty()) return e;
      if (normals && k < shape->faces[f])
        return "normal face " + std::to_string(f) + " has fewer corners than its face";
      // A face without corners breaks the importer's triangulation (it aborts); its time grows
      // with the square of a face's corners (one face of 20000 took seconds).
      if (!normals && k == 0) return "face " + std::to_string(f) + " has no corners";
      if (!normals && k > kMaxCorners)
        return "face " + std::to_string(f) + " has more than " + std::to_string(kMaxCorners) + " corners";
      if (!normals) shape->faces.push_back(k);
      for (uint32_t i = 0; i < k; ++i) {
        const uint32_t index = r.Int();
        if (r.Left() == 0) return "mesh data ends inside its faces";
        if (index >= n)
          return std::string(normals ? "normal" : "vertex") + " index " + std::to_string(index) +
                 " out of range";
      }
    }
    return {};
  }
  if (type == "MeshTextureCoords") return check(r.Int(), 0, 2);
  if (type == "MeshVertexColors") return check(r.Int(), 1, 4);
  if (type == "MeshMaterialList") {
    if (++shape->material_lists > 1) return "a mesh with two material lists";
    const uint32_t materials = r.Int();
    if (materials > r.Left()) return TooLarge(materials);
    return check(r.Int(), 1, 0);
  }
  if (type == "AnimationKey") {
    r.Int();  // key type
    return check(r.Int(), 2, 0);
  }
  if (type == "SkinWeights") {
    if (!r.String()) return {};
    const uint32_t weights = r.Int();
    if (std::string e = check(weights, 1, 1); !e.empty()) return e;
    for (uint32_t i = 0; i < weights; ++i)
      if (r.Int() >= shape->vertices || r.Left() == 0) return "skin weight vertex out of range";
    return {};
  }
  return {};
}

// Data objects nest no deeper than this: the importer reads frames recursively, and some tens
// of thousands of nested frames overflow its stack.
constexpr size_t kMaxDepth = 128;

std::string TooDeep() { return "data objects nested deeper than " + std::to_string(kMaxDepth); }

// An open data object: its type and, for a Mesh, what its children must match.
struct OpenObject {
  std::string type;
  MeshShape shape;
  bool reference = false;  // "{ name }", naming an object instead of holding one
  int materials = 0;       // of a MeshMaterialList: its Material objects and references
};

// The importer gives the faces of a mesh whose material list holds no material a material it
// does not have (and crashes): a list must hold at least one, in full or by reference.
void CountMaterial(std::vector<OpenObject>& objects, const OpenObject& child) {
  if (!objects.empty() && objects.back().type == "MeshMaterialList" &&
      (child.reference || child.type == "Material"))
    ++objects.back().materials;
}

std::string Close(std::vector<OpenObject>& objects) {
  if (objects.empty()) return {};
  const bool empty_list = objects.back().type == "MeshMaterialList" && objects.back().materials == 0;
  objects.pop_back();
  return empty_list ? "a material list without materials" : std::string();
}

bool Delimiter(uint8_t c) { return c == ';' || c == ',' || c == '{' || c == '}'; }

// The importer copies frame names into its fixed 1024-byte strings unchecked (a longer one
// overflows the heap): no name, string or other token may be longer than that holds.
constexpr size_t kMaxName = 1023;

std::string TooLong(size_t at) {
  return "a name of more than " + std::to_string(kMaxName) + " bytes at byte " + std::to_string(at);
}

// Text is read token by token as the importer reads it (whitespace ends a token; ; , { } are
// tokens of their own; comments start at the start of a token). Where the importer and a simpler
// reading could disagree about which braces open which objects, the file is refused: a data
// object's head is its type, at most one name and '{'; "{ name }" references appear only where
// the importer reads them; a quoted string holds no braces, comment marks or line ends; a
// comment mark inside a number refuses the file too (the importer would end the number there).
std::string PrepareText(std::span<const uint8_t> b, std::vector<uint8_t>* out) {
  const uint64_t limit = Limit(b.size());
  out->assign(b.begin(), b.begin() + std::min<size_t>(16, b.size()));
  std::vector<OpenObject> objects;  // the open data objects
  bool in_template = false;         // the importer skips a template's tokens up to its first '}'
  std::string last[3];              // the last three tokens, newest first ("" before any)
  auto token = [&](std::string t) {
    last[2] = std::move(last[1]), last[1] = std::move(last[0]), last[0] = std::move(t);
  };
  auto word = [](const std::string& t) { return !t.empty() && !Delimiter(uint8_t(t[0])); };
  auto checked = [&] { return ReadByImporter(objects.empty() ? "" : objects.back().type); };
  auto copy = [&](size_t from, size_t to) { out->insert(out->end(), b.begin() + from, b.begin() + to); };
  auto comment = [&](size_t at) {
    return b[at] == '#' || (b[at] == '/' && at + 1 < b.size() && b[at + 1] == '/');
  };
  size_t i = 16;
  while (i < b.size()) {
    const uint8_t c = b[i];
    const size_t start = i;
    if (std::isspace(c)) {
      out->push_back(b[i++]);
      continue;
    }
    if (comment(i)) {
      while (i < b.size() && b[i] != '\n') ++i;
      copy(start, i);
      continue;
    }
    if (c == '"') {
      ++i;
      while (i < b.size() && b[i] != '"' && b[i] != '\n' && b[i] != '{' && b[i] != '}' && !comment(i)) ++i;
      if (i >= b.size() || b[i] != '"') return "unusual string at byte " + std::to_string(start);
      if (i - start - 1 > kMaxName) return TooLong(start);
      copy(start, ++i);
      token(std::string(reinterpret_cast<const char*>(&b[start]), i - start));
      continue;
    }
    if (c == '{') {
      copy(start, ++i);
      if (in_template) continue;
      if (!objects.empty() && objects.back().reference) return "a brace inside a reference";
      OpenObject object;
      if (!word(last[0])) {
        // "{ name }": the importer reads references in material lists and animations only.
        const std::string parent = objects.empty() ? "" : objects.back().type;
        if (parent != "MeshMaterialList" && parent != "Animation")
          return "unexpected '{' at byte " + std::to_string(start);
        object.reference = true;
      } else {
        if (word(last[1]) && word(last[2]))
          return "data object head of more than two words at byte " + std::to_string(start);
        object.type = word(last[1]) ? last[1] : last[0];
      }
      in_template = object.type == "template";
      if (!in_template) {
        // A Mesh fills its own shape, its children check and count against it.
        MeshShape scratch;
        MeshShape* shape = object.type == "Mesh" ? &object.shape
                           : (!objects.empty() && objects.back().type == "Mesh") ? &objects.back().shape
                                                                                 : &scratch;
        TextNumbers numbers(b, i);
        if (std::string e = CheckObject(object.type, numbers, shape); !e.empty()) return e;
        CountMaterial(objects, object);
        objects.push_back(std::move(object));
        if (objects.size() > kMaxDepth) return TooDeep();
      }
      token("{");
      continue;
    }
    if (c == '}') {
      copy(start, ++i);
      if (in_template) {
        in_template = false;
      } else {
        // A word just before '}' would be read by the importer as the head of an object; a
        // reference holds one name (the importer reads "{ }" as naming "}" and then takes the
        // next '}' for its end).
        const bool reference = !objects.empty() && objects.back().reference;
        if (word(last[0]) && !reference) return "unexpected '" + last[0] + "' before '}'";
        if (reference && !(word(last[0]) && last[1] == "{")) return "a reference without one name";
        if (std::string e = Close(objects); !e.empty()) return e;
      }
      token("}");
      continue;
    }
    if (c == ';' || c == ',') {
      out->push_back(b[i++]);
      token(std::string(1, char(c)));
      continue;
    }
    while (i < b.size() && !std::isspace(b[i]) && !Delimiter(b[i])) ++i;
    if (i - start > kMaxName) return TooLong(start);
    const std::string t(reinterpret_cast<const char*>(&b[start]), i - start);
    copy(start, i);
    token(t);
    if (in_template) continue;
    const bool negative = t.size() > 1 && t[0] == '-';
    const bool numeric = std::isdigit(uint8_t(t[0])) || t[0] == '.' || negative;
    if (numeric && (t.find('#') != std::string::npos || t.find("//") != std::string::npos))
      return "comment mark inside the number at byte " + std::to_string(start);
    if (!std::all_of(t.begin() + (negative ? 1 : 0), t.end(), [](char d) { return std::isdigit(uint8_t(d)); }))
      continue;
    if (negative) {  // an integer where the importer may want a count: only a float
      out->push_back('.');
      out->push_back('0');
      continue;
    }
    if (!checked()) continue;
    if (t.size() > 20) return TooLarge(~0ull);
    uint64_t v = 0;
    for (char d : t) v = v * 10 + uint64_t(d - '0');
    if (v > limit) return TooLarge(v);
  }
  return {};
}

std::string CheckBinaryObject(const std::string& type, std::span<const uint8_t> b, size_t at,
                              bool doubles, MeshShape* shape) {
  BinaryNumbers r(b, at, doubles);
  if (!r.Head()) return {};
  return CheckObject(type, r, shape);
}

std::string CheckBinary(std::span<const uint8_t> b, bool doubles) {
  const uint64_t limit = Limit(b.size());
  size_t i = 16;
  bool after_type = false;  // the previous token was an object's type name
  uint16_t previous = 0;
  uint16_t before_previous = 0;
  std::vector<OpenObject> objects;  // the open data objects
  bool in_template = false;         // the importer skips a template's tokens up to its first '}'
  std::string first_name;           // the type of the object whose head is being read
  MeshShape next_mesh;              // what that object declared, when it is a Mesh
  auto checked = [&] { return ReadByImporter(objects.empty() ? "" : objects.back().type); };
  auto need = [&](uint64_t n) { return n <= b.size() - i; };
  while (i < b.size()) {
    if (!need(2)) return "binary token truncated";
    const uint16_t token = uint16_t(b[i] | b[i + 1] << 8);
    i += 2;
    bool type_name = false;
    switch (token) {
      case 1:    // name: length, characters
      case 2: {  // string: length, characters, terminating token
        if (!need(4)) return token == 1 ? "binary name truncated" : "binary string truncated";
        const uint32_t n = Le32(&b[i]);
        i += 4;
        if (!need(uint64_t(n) + (token == 2 ? 2 : 0)))
          return token == 1 ? "binary name longer than the file" : "binary string longer than the file";
        if (n > kMaxName) return TooLong(i - 6);
        const std::string name(reinterpret_cast<const char*>(&b[i]), n);
        i += n + (token == 2 ? 2 : 0);
        // The importer reads a name or string "{" or "}" as that brace.
        if (name == "{" || name == "}") return "binary name '" + name + "' reads as a brace";
        // A data object's type, unless it names the object before it or a template.
        if (token == 1 && !after_type && previous != 0x1f) {
          type_name = true;
          first_name = name;
          MeshShape scratch;
          MeshShape* shape = name == "Mesh" ? &(next_mesh = MeshShape())
                             : (!objects.empty() && objects.back().type == "Mesh") ? &objects.back().shape
                                                                                   : &scratch;
          if (std::string e = CheckBinaryObject(name, b, i, doubles, shape); !e.empty()) return e;
        }
        break;
      }
      case 3: {  // integer
        if (!need(4)) return "binary integer truncated";
        if (checked() && Le32(&b[i]) > limit) return TooLarge(Le32(&b[i]));
        i += 4;
        break;
      }
      case 5:  // GUID
        if (!need(16)) return "binary GUID truncated";
        i += 16;
        break;
      case 6:    // integer list
      case 7: {  // float list
        if (!need(4)) return "binary list truncated";
        const uint32_t n = Le32(&b[i]);
        i += 4;
        const uint64_t size = uint64_t(n) * ((token == 7 && doubles) ? 8 : 4);
        if (!need(size)) return "list of " + std::to_string(n) + " elements is longer than the file";
        if (token == 6 && checked())
          for (uint32_t k = 0; k < n; ++k)
            if (Le32(&b[i + 4 * size_t(k)]) > limit) return TooLarge(Le32(&b[i + 4 * size_t(k)]));
        i += size;
        break;
      }
      case 0x0a: {  // {
        if (in_template) break;
        if (first_name == "template") {
          in_template = true;
          first_name.clear();
          break;
        }
        OpenObject object;
        object.type = std::move(first_name);
        if (object.type == "Mesh") object.shape = std::move(next_mesh);
        // No type before it: "{ name }" (an integer or GUID before it heads an unknown object),
        // read as a reference in material lists and animations only, as in text.
        object.reference = object.type.empty() && previous != 3 && previous != 5;
        if (object.reference) {
          const std::string parent = objects.empty() ? "" : objects.back().type;
          if (parent != "MeshMaterialList" && parent != "Animation")
            return "unexpected '{' at byte " + std::to_string(i - 2);
        }
        CountMaterial(objects, object);
        objects.push_back(std::move(object));
        if (objects.size() > kMaxDepth) return TooDeep();
        first_name.clear();
        break;
      }
      case 0x0b:  // }
        first_name.clear();
        if (in_template) {
          in_template = false;
          break;
        }
        if (!objects.empty() && objects.back().reference && !((previous == 1 || previous == 2) && before_previous == 0x0a))
          return "a reference without one name";
        if (std::string e = Close(objects); !e.empty()) return e;
        break;
      case 0x1f:  // template
        first_name = "template";
        break;
      default:  // other punctuation and keywords
        break;
    }
    after_type = type_name;
    before_previous = previous;
    previous = token;
  }
  return {};
}

// MSZIP: after the header, the total inflated size, then blocks of (inflated size, packed
// size + 2, "CK", raw deflate data); each block continues the dictionary of the one before.
std::string Inflate(std::span<const uint8_t> b, std::vector<uint8_t>* out) {
  if (b.size() < 20) return "compressed file truncated";
  const uint64_t total = Le32(&b[16]);
  // A block inflates to at most 32 KB and takes at least 6 bytes of the file.
  if (total > (b.size() / 6 + 1) * 32768) return "compressed size " + std::to_string(total) + " is implausible";
  out->assign(b.begin(), b.begin() + 16);
  size_t i = 20;
  while (i + 6 <= b.size()) {
    const uint32_t raw = uint32_t(b[i] | b[i + 1] << 8);
    const uint32_t packed = uint32_t(b[i + 2] | b[i + 3] << 8);
    if (packed < 2 || b[i + 4] != 'C' || b[i + 5] != 'K') return "bad compressed block";
    if (packed - 2 > b.size() - i - 6) return "compressed block truncated";
    if (raw > 32768) return "compressed block too large";
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    if (inflateInit2(&z, -15) != Z_OK) return "inflate failed";
    const size_t have = out->size() - 16;
    if (have > 0) {
      const size_t dict = std::min<size_t>(have, 32768);
      inflateSetDictionary(&z, out->data() + out->size() - dict, uInt(dict));
    }
    const size_t at = out->size();
    out->resize(at + raw);
    z.next_in = const_cast<Bytef*>(&b[i + 6]);
    z.avail_in = packed - 2;
    z.next_out = out->data() + at;
    z.avail_out = raw;
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = raw - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) return "corrupt compressed block";
    out->resize(at + produced);
    i += 6 + packed - 2;
    if (out->size() - 16 > total) return "compressed data larger than declared";
  }
  return {};
}

}  // namespace

std::string PrepareXFile(std::span<const uint8_t> b, std::vector<uint8_t>* out) {
  out->clear();
  if (b.size() < 16 || std::memcmp(b.data(), "xof ", 4) != 0) return "not an X file";
  const std::string format(reinterpret_cast<const char*>(&b[8]), 4);
  const bool doubles = std::memcmp(&b[12], "0064", 4) == 0;
  if (format == "txt ") return PrepareText(b, out);
  if (format == "bin ") {
    std::string why = CheckBinary(b, doubles);
    if (why.empty()) out->assign(b.begin(), b.end());
    return why;
  }
  if (format == "tzip" || format == "bzip") {
    std::vector<uint8_t> inflated;
    std::string why = Inflate(b, &inflated);
    if (!why.empty()) return why;
    std::memcpy(&inflated[8], format == "tzip" ? "txt " : "bin ", 4);  // now a plain file
    if (format == "tzip") return PrepareText(inflated, out);
    why = CheckBinary(inflated, doubles);
    if (why.empty()) *out = std::move(inflated);
    return why;
  }
  return "unknown X file format '" + format + "'";
}

}  // namespace gfx
