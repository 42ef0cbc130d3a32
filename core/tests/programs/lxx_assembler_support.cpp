// The test programs' assembler (see lxx_assembler_support.h).
#include "lxx_assembler_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "byte_order.h"
#include "language/lexer/keywords.h"
#include "test_support.h"
#include "language/lexer/token.h"

namespace cvtest {

namespace {

using Bytes = std::vector<std::uint8_t>;

// One shape serves globals, locals and record fields alike. An arraySize of 65535 means the
// variable is no array, and recordType and width stay 0 unless the type word is rec:N or fixed:W.
struct VarDecl {
  std::string name;
  std::uint8_t type = 0;
  bool byRef = false;
  std::uint16_t arraySize = 65535;
  std::uint16_t recordType = 0;
  std::uint16_t width = 0;
};

// A place in a procedure's code that was filled with zeros because its target may stand further on
// in the listing. The offset counts from the start of that procedure's code, not of the file.
struct Fixup {
  std::size_t at;
  int kind;  // 0 label (16-bit), 1 descriptor (32-bit)
  std::string name;
};

// Code and constants grow side by side while the listing is read. Constant items in the code hold
// offsets into constants, and labels hold offsets into code, so neither needs to know where the
// procedure lands in the file. descriptor is set only when the file is laid out.
struct Proc {
  std::string name;
  std::uint8_t resultType = 0;
  std::vector<VarDecl> locals;
  Bytes code;
  Bytes constants;
  std::map<std::string, std::uint16_t> labels;
  std::vector<Fixup> fixups;
  std::uint32_t descriptor = 0;
};

// aliases runs parallel to functions when managed is set, and stays empty for a plain library.
struct Library {
  std::string name;
  std::vector<std::string> functions;
  std::vector<std::string> aliases;
  bool managed = false;
};

// Low byte first, whatever the machine: 950 (0x03B6) is stored as B6 03. Bits above the sixteenth
// are dropped.
void Put16(Bytes *b, std::uint32_t v) {
  b->push_back(static_cast<std::uint8_t>(v & 0xFF));
  b->push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes *b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Leaves the whole assembly by an exception, which AssembleProgram turns into its error text.
// Being noreturn, it lets functions with a result end in a call to it.
[[noreturn]] void Fail(const std::string &what) { throw std::runtime_error(what); }

// Gives the type's code and puts the array size, width or record number in *d. With a null d these
// extras are dropped, so t:integer[3] codes just the byte 3. A word that starts with a digit is
// taken as the code itself.
std::uint8_t TypeByte(const std::string &word, VarDecl *d) {
  std::string w = word;
  std::size_t bracket = w.find('[');
  if (bracket != std::string::npos) {
    // The bracket goes first, so an array of any element type works: fixed:6[4] sets arraySize 4
    // here, then width 6 below. atoi stops at the closing bracket.
    if (d) d->arraySize = static_cast<std::uint16_t>(std::atoi(w.c_str() + bracket + 1));
    w = w.substr(0, bracket);
  }
  static const std::map<std::string, int> types = {
      {"char", 1},    {"decimal", 2}, {"integer", 3}, {"smallint", 4}, {"date", 5},
      {"logical", 6}, {"float", 8},   {"largeint", 39}, {"pen", 11},  {"brush", 12},
      {"symbol", 14}, {"font", 15}, {"time", 37}, {"datetime", 38}};
  auto it = types.find(w);
  if (it != types.end()) return static_cast<std::uint8_t>(it->second);
  if (w.rfind("fixed:", 0) == 0) {
    if (d) d->width = static_cast<std::uint16_t>(std::atoi(w.c_str() + 6));
    return 16;
  }
  if (w.rfind("rec:", 0) == 0) {
    if (d) d->recordType = static_cast<std::uint16_t>(std::atoi(w.c_str() + 4));
    return 29;
  }
  if (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0]))) return static_cast<std::uint8_t>(std::atoi(w.c_str()));
  Fail("unknown type " + word);
}

// Eight bytes per variable: type, reference flag, then array size, record type and width as 16-bit
// words. A plain integer gives 3, 0, 255, 255, 0, 0, 0, 0.
void PutDescriptor(Bytes *b, const VarDecl &d) {
  b->push_back(d.type);
  b->push_back(d.byRef ? 1 : 0);
  Put16(b, d.arraySize);
  Put16(b, d.recordType);
  Put16(b, d.width);
}

// Splits a line at white space. A quoted text is one word, spaces and semicolons included, and
// keeps its quotes so that the assembler can tell it from other words. There is no escape for a
// quote inside it.
std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // Checked only where a word begins, so a semicolon inside a word does not start a comment.
    if (line[i] == ';') break;
    if (line[i] == '"') {
      std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) Fail("unterminated text");
      out.push_back(line.substr(i, end - i + 1));
      i = end + 1;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

// The three signs are mapped by hand; other words go through the keyword lookup. The match has to
// cover the whole word, so a word that merely begins with a keyword is refused.
std::uint16_t KeywordId(const std::string &word) {
  if (word == "#") return cv::kKwHash;
  if (word == ",") return cv::kKwComma;
  if (word == "=") return cv::kKwEqualSign;
  std::string text = word;
  int length = 0;
  int id = cv::LookupKeyword(text.c_str(), &length);
  if (id <= 1 || length != static_cast<int>(text.size())) Fail("unknown keyword " + word);
  return static_cast<std::uint16_t>(id);
}

// Walks the built-in table without regard to case, skipping empty or nameless rows. The first row
// with the name decides.
std::uint16_t BuiltinFunctionId(const std::string &name) {
  for (int i = 0; i < cv::kBuiltinRowCount; ++i) {
    const cv::BuiltinFunctionRow *r = cv::BuiltinRow(i);
    if (r && r->name && strcasecmp(r->name, name.c_str()) == 0) return cv::BuiltinId(r);
  }
  Fail("unknown function " + name);
}

// The position in the vector is the index coded into the program, so the order of declaration
// matters. A variable must be declared above the code that uses it, as there is no later fixup for
// it.
int IndexOf(const std::vector<VarDecl> &vars, const std::string &name) {
  for (std::size_t i = 0; i < vars.size(); ++i)
    if (strcasecmp(vars[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  Fail("unknown variable " + name);
}

// Reads the listing once, gathering tables and each procedure's code, then lays out the file and
// at last fills in the offsets that were unknown before. A missing word makes at() throw, which
// ends the assembly just as Fail does.
std::string Assemble(const std::string &listing) {
  int version = 950;
  std::string charset;  // the "!Charset" header line, when given
  bool names = false;
  std::vector<std::string> sources;
  std::vector<std::vector<VarDecl>> types;
  std::vector<VarDecl> globals;
  std::vector<Library> libraries;
  std::vector<Proc> procs;
  Proc *proc = nullptr;
  bool inCode = false;

  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    if (!inCode) {
      if (w[0] == "version") version = std::atoi(w.at(1).c_str());
      else if (w[0] == "charset") charset = w.at(1);
      else if (w[0] == "names") names = true;
      else if (w[0] == "source") sources.push_back(w.at(1));
      else if (w[0] == "type") {
        std::vector<VarDecl> fields;
        // Fields carry no names; a program reaches them by their place in the record.
        for (std::size_t i = 1; i < w.size(); ++i) {
          VarDecl d;
          d.type = TypeByte(w[i], &d);
          fields.push_back(d);
        }
        types.push_back(fields);
      } else if (w[0] == "global" || w[0] == "local") {
        VarDecl d;
        d.name = w.at(1);
        d.type = TypeByte(w.at(2), &d);
        d.byRef = w.size() > 3 && w[3] == "byref";
        if (w[0] == "global") globals.push_back(d);
        else if (proc) proc->locals.push_back(d);
        else Fail("local outside a procedure");
      } else if (w[0] == "library") {
        Library l;
        l.name = w.at(1);
        l.functions.assign(w.begin() + 2, w.end());
        libraries.push_back(l);
      } else if (w[0] == "methods") {
        // .NET methods: name=Namespace.Type.Method, the alias being the managed name.
        Library l;
        l.name = w.at(1);
        l.managed = true;
        for (std::size_t k = 2; k < w.size(); ++k) {
          const std::size_t eq = w[k].find('=');
          if (eq == std::string::npos) Fail("a method without its managed name");
          l.functions.push_back(w[k].substr(0, eq));
          l.aliases.push_back(w[k].substr(eq + 1));
        }
        libraries.push_back(l);
      } else if (w[0] == "proc") {
        procs.emplace_back();
        // Adding a procedure may move the earlier ones in memory, so the pointer is taken anew
        // each time, and it is used only until the next procedure is added.
        proc = &procs.back();
        proc->name = w.at(1);
        if (w.size() > 2) proc->resultType = TypeByte(w[2], nullptr);
      } else if (w[0] == "code") {
        if (!proc) Fail("code outside a procedure");
        inCode = true;
        // With the word "code" gone, the rest of this line goes through the same loop as the code
        // lines after it. Only endproc leads back to declarations, so a procedure needs a code
        // line before its endproc.
        w.erase(w.begin());
      } else {
        Fail("unknown line: " + line);
      }
      if (!inCode) continue;
    }
    for (const std::string &word : w) {
      Bytes &c = proc->code;
      if (word == "endproc") {
        inCode = false;
        proc = nullptr;
        break;
      }
      if (word[0] == '@' && word.back() == ':') {
        // The offset is that of the next byte to be coded. A label given twice keeps the later
        // place.
        proc->labels[word.substr(1, word.size() - 2)] = static_cast<std::uint16_t>(c.size());
      } else if (word[0] == '>') {
        proc->fixups.push_back(Fixup{c.size(), 0, word.substr(1)});
        Put16(&c, 0);
      } else if (word[0] == '"') {
        c.push_back(241);
        c.push_back(10);
        // The constant's offset is the size of the pool before it is added. With "hi" first and #2
        // after it, the text is at 0 and takes 3 bytes with its ending zero, and the number is at
        // 3. Equal constants are not shared.
        Put16(&c, static_cast<std::uint32_t>(proc->constants.size()));
        std::string text = word.substr(1, word.size() - 2);
        proc->constants.insert(proc->constants.end(), text.begin(), text.end());
        proc->constants.push_back(0);
      } else if (word[0] == '\'') {
        c.push_back(241);
        c.push_back(24);
        Put16(&c, static_cast<std::uint32_t>(proc->constants.size()));
        proc->constants.insert(proc->constants.end(), word.begin() + 1, word.end());
        proc->constants.push_back(0);
      } else if (word[0] == '#') {
        c.push_back(241);
        c.push_back(2);
        Put16(&c, static_cast<std::uint32_t>(proc->constants.size()));
        std::uint8_t d[8];
        cv::PutDouble(d, std::strtod(word.c_str() + 1, nullptr));
        proc->constants.insert(proc->constants.end(), d, d + 8);
      } else if (word.rfind("col:", 0) == 0) {
        c.push_back(241);
        c.push_back(22);
        Put16(&c, static_cast<std::uint32_t>(proc->constants.size()));
        proc->constants.insert(proc->constants.end(), word.begin() + 4, word.end());
        proc->constants.push_back(0);
      } else if (word.rfind("kw:", 0) == 0) {
        std::uint16_t id = KeywordId(word.substr(3));
        // An id from 128 to 226 is one byte. Others take two, low byte first, and that low byte
        // must be below 128 so that it cannot be taken for a one-byte keyword. Id 300 (0x012C)
        // becomes 44, 1, while id 384 (0x0180) has a low byte of 128 and is refused.
        if (id >= 128 && id <= 226) {
          c.push_back(static_cast<std::uint8_t>(id));
        } else if ((id & 0xFF) < 128) {
          c.push_back(static_cast<std::uint8_t>(id & 0xFF));
          c.push_back(static_cast<std::uint8_t>(id >> 8));
        } else {
          Fail("keyword cannot be coded: " + word);
        }
      } else if (word.rfind("L:", 0) == 0 || word.rfind("G:", 0) == 0 ||
                 word.rfind("&L:", 0) == 0 || word.rfind("&G:", 0) == 0) {
        // The item takes five bytes: kind, access, a 16-bit index and the selection count. G:R/1
        // with R as the fifth global gives 243, '!', 4, 0, 1. The selections themselves are coded
        // by the words that follow.
        bool ref = word[0] == '&';
        std::string rest = word.substr(ref ? 1 : 0);
        bool global = rest[0] == 'G';
        std::string name = rest.substr(2);
        int count = 0;
        std::size_t slash = name.find('/');
        if (slash != std::string::npos) {
          count = std::atoi(name.c_str() + slash + 1);
          name = name.substr(0, slash);
        }
        c.push_back(global ? 243 : 242);
        c.push_back(ref ? '&' : '!');
        Put16(&c, static_cast<std::uint32_t>(IndexOf(global ? globals : proc->locals, name)));
        c.push_back(static_cast<std::uint8_t>(count));
      } else if (word.rfind("d:", 0) == 0) {
        // Four zero bytes hold the place, as descriptors have no offset until the file is laid
        // out. This also lets a procedure name one that comes later.
        proc->fixups.push_back(Fixup{c.size(), 1, word.substr(2)});
        Put32(&c, 0);
      } else if (word.rfind("fn:", 0) == 0) {
        Put16(&c, BuiltinFunctionId(word.substr(3)));
      } else if (word.rfind("t:", 0) == 0) {
        c.push_back(TypeByte(word.substr(2), nullptr));
      } else if (word.rfind("b:", 0) == 0) {
        // Base 0 accepts 0x1F as well as 31, and reads a leading zero as octal. The prefix allows
        // a negative value, which a bare number cannot be: b:-1 gives 255.
        c.push_back(static_cast<std::uint8_t>(std::strtol(word.c_str() + 2, nullptr, 0)));
      } else if (word.rfind("w:", 0) == 0) {
        Put16(&c, static_cast<std::uint32_t>(std::strtol(word.c_str() + 2, nullptr, 0)));
      } else if (word.rfind("l:", 0) == 0) {
        // Small l is a 32-bit number, while capital L names a local variable. The wider parse
        // keeps values such as 0xFFFFFFFF whole where long has 32 bits.
        Put32(&c, static_cast<std::uint32_t>(std::strtoll(word.c_str() + 2, nullptr, 0)));
      } else if (std::isdigit(static_cast<unsigned char>(word[0]))) {
        c.push_back(static_cast<std::uint8_t>(std::strtol(word.c_str(), nullptr, 0)));
      } else {
        Fail("unknown word " + word);
      }
    }
  }

  // Layout: text header, then the binary part at 256.
  Bytes file(256, 0);
  std::string head = "!Lexaform Compiled Program\n!Version " + std::to_string(version) + "\n";
  if (!charset.empty()) head += "!Charset " + charset + "\n";
  std::memcpy(file.data(), head.data(), head.size());
  const std::size_t headerAt = 256;
  // Reserves the 64-byte header at 256 and the 20-byte name block at 320, so the tables start at
  // 340. Both are filled in at the end, and words not written there stay zero.
  file.resize(headerAt + 64 + 20, 0);
  const std::size_t nameBlockAt = headerAt + 64;
  // The offset at which the next appended byte will land. It must be read just before a table is
  // written to give that table's start.
  auto here = [&]() { return static_cast<std::uint32_t>(file.size()); };

  std::uint32_t globalsAt = here();
  for (const VarDecl &d : globals) PutDescriptor(&file, d);
  std::uint32_t globalNamesAt = here();
  for (const VarDecl &d : globals) {
    // Names are stored as one length byte and the characters, without an ending zero.
    file.push_back(static_cast<std::uint8_t>(d.name.size()));
    file.insert(file.end(), d.name.begin(), d.name.end());
  }
  std::uint32_t typesAt = here();
  for (const auto &fields : types) {
    Put16(&file, static_cast<std::uint32_t>(fields.size()));
    for (const VarDecl &d : fields) PutDescriptor(&file, d);
  }
  std::uint32_t librariesAt = here();
  for (const Library &l : libraries) {
    Put16(&file, static_cast<std::uint32_t>(l.functions.size()));
    file.push_back(static_cast<std::uint8_t>(l.name.size()));
    file.insert(file.end(), l.name.begin(), l.name.end());
    // The alias count is in the file only from version 950 on. For a plain library it is 0.
    if (version >= 950) Put16(&file, static_cast<std::uint32_t>(l.aliases.size()));
    for (std::size_t k = 0; k < l.functions.size(); ++k) {
      const std::string &f = l.functions[k];
      file.push_back(static_cast<std::uint8_t>(f.size()));
      file.insert(file.end(), f.begin(), f.end());
      if (l.managed) {
        file.push_back(static_cast<std::uint8_t>(l.aliases[k].size()));
        file.insert(file.end(), l.aliases[k].begin(), l.aliases[k].end());
      }
    }
  }
  // Procedures: descriptor, code, constants, locals.
  for (Proc &p : procs) {
    p.descriptor = here();
    file.resize(file.size() + 40, 0);
    std::uint32_t codeAt = here();
    file.insert(file.end(), p.code.begin(), p.code.end());
    std::uint32_t constantsAt = here();
    file.insert(file.end(), p.constants.begin(), p.constants.end());
    std::uint32_t localsAt = here();
    for (const VarDecl &d : p.locals) PutDescriptor(&file, d);
    // Taken only after the code, constants and locals are appended, since growing the file may
    // move its bytes and leave an earlier pointer dangling.
    std::uint8_t *h = file.data() + p.descriptor;
    // Each procedure has a base of its own (its descriptor), which names it in the
    // local-name chain.
    const std::uint32_t base = p.descriptor;
    cv::PutU32(h, base);
    // Offsets are relative to the descriptor. As the descriptor is 40 bytes, code is always at 40,
    // and 10 bytes of code put the constants at 50.
    cv::PutU32(h + 4, codeAt - base);
    cv::PutU32(h + 8, constantsAt - base);
    cv::PutU32(h + 12, localsAt - base);
    cv::PutU16(h + 16, static_cast<std::uint16_t>(p.constants.size()));
    cv::PutU16(h + 20, static_cast<std::uint16_t>(p.locals.size()));
    h[24] = p.resultType;
  }
  // The local-name chain: per procedure a 12-byte header {base, next header, 0} and the
  // names of its variables.
  std::uint32_t localNamesAt = 0;
  if (names) {
    std::size_t previous = 0;
    for (const Proc &p : procs) {
      std::uint32_t at = here();
      // Links the header before to this one, now that its place is known. 0 can stand for "no
      // header yet" because real offsets lie beyond the fixed headers, and the last link stays 0.
      if (previous) cv::PutU32(file.data() + previous + 4, at);
      else localNamesAt = at;
      Put32(&file, p.descriptor);
      Put32(&file, 0);
      Put32(&file, 0);
      for (const VarDecl &d : p.locals) {
        file.push_back(static_cast<std::uint8_t>(d.name.size()));
        file.insert(file.end(), d.name.begin(), d.name.end());
      }
      previous = at;
    }
  }
  // The source-name table: one header {next, count} for module 0, a string that names
  // no source, then the source files.
  std::uint32_t sourceNamesAt = 0;
  if (!sources.empty()) {
    sourceNamesAt = here();
    Put32(&file, 0);
    // The count covers the source files alone, not the empty string written after it.
    Put32(&file, static_cast<std::uint32_t>(sources.size()));
    file.push_back(0);
    for (const std::string &name : sources) {
      file.push_back(static_cast<std::uint8_t>(name.size()));
      file.insert(file.end(), name.begin(), name.end());
    }
  }
  std::uint32_t procNamesAt = here();
  for (const Proc &p : procs) {
    Put32(&file, p.descriptor);
    file.push_back(static_cast<std::uint8_t>(p.name.size()));
    file.insert(file.end(), p.name.begin(), p.name.end());
  }
  // Runs once every procedure has its descriptor offset. It overwrites the reserved bytes in
  // place, so nothing moves.
  for (Proc &p : procs) {
    std::uint32_t codeAt = p.descriptor + 40;
    for (const Fixup &f : p.fixups) {
      if (f.kind == 0) {
        auto it = p.labels.find(f.name);
        if (it == p.labels.end()) Fail("unknown label " + f.name);
        // A label's value counts from the start of its own procedure's code, and labels of other
        // procedures are not seen. Label names are matched with regard to case, procedure names
        // below without.
        cv::PutU16(file.data() + codeAt + f.at, it->second);
      } else {
        std::uint32_t at = 0;
        bool found = false;
        for (const Proc &q : procs)
          if (strcasecmp(q.name.c_str(), f.name.c_str()) == 0) at = q.descriptor, found = true;
        if (!found) Fail("unknown procedure " + f.name);
        cv::PutU32(file.data() + codeAt + f.at, at);
      }
    }
  }
  std::uint8_t *h = file.data() + headerAt;
  cv::PutU32(h + 4, globalsAt);
  cv::PutU32(h + 8, procNamesAt);
  cv::PutU32(h + 12, typesAt);
  cv::PutU32(h + 16, static_cast<std::uint32_t>(nameBlockAt));
  cv::PutU32(h + 20, librariesAt);
  cv::PutU16(h + 24, static_cast<std::uint16_t>(globals.size()));
  cv::PutU16(h + 26, static_cast<std::uint16_t>(procs.size()));
  cv::PutU16(h + 30, static_cast<std::uint16_t>(libraries.size()));
  cv::PutU16(h + 32, names ? 1 : 0);
  cv::PutU32(file.data() + nameBlockAt, globalNamesAt);
  // This and the source-name offset are 0 when the listing asks for no such table.
  cv::PutU32(file.data() + nameBlockAt + 8, localNamesAt);
  cv::PutU32(file.data() + nameBlockAt + 12, sourceNamesAt);
  return std::string(file.begin(), file.end());
}

}  // namespace

// An empty result can only mean failure, since a finished file has at least its fixed headers.
// error may be null, and is left alone on success.
std::string AssembleProgram(const std::string &listing, std::string *error) {
  try {
    return Assemble(listing);
  } catch (const std::exception &e) {
    if (error) *error = e.what();
    return std::string();
  }
}

// On failure the reason comes back in place of a path, so a test that prints or runs the result
// shows it. A second program of the same name in the folder replaces the first. The stream closes
// on return, so the bytes are written out before the caller opens the file.
std::string WriteProgram(const std::string &name, const std::string &listing) {
  std::string error;
  std::string bytes = AssembleProgram(listing, &error);
  if (bytes.empty()) return "assembler: " + error;
  std::string path = TempDir() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // scripts/make_fuzz_seeds.sh gathers the test programs as seeds of the fuzz target.
  if (const char *seeds = std::getenv("CV_LXX_SEED_DIR")) {
    std::ofstream seed(std::string(seeds) + "/seed-" + name, std::ios::binary);
    seed.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return path;
}

}  // namespace cvtest
