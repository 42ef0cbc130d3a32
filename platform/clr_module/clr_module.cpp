// The embedded Mono runtime: started on the first managed call, one application domain per
// add-in key (a program's full path) whose base is the program's folder, static methods
// found by class and name and called with the arguments converted to the method's own
// parameter types. A record fills a structure or a class, its fields one for one with the
// class's instance fields in the order they are declared. Managed failures never leave this file: each becomes a message id and
// two texts.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/threads.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/clr_host/clr_abi.h"

#define CV_CLR_EXPORT extern "C" __attribute__((visibility("default")))

// The runtime's profiler record, ours to define: it only carries the unload callback.
struct _MonoProfiler {};

namespace {

// Message ids of managed call failures.
constexpr int kFailOther = 1660;
constexpr int kFailAssembly = 1661;
constexpr int kFailClass = 1662;
constexpr int kFailMethod = 1663;
constexpr int kFailArgument = 1664;
constexpr int kFailUser = 1666;

MonoDomain *g_root = nullptr;
std::map<std::string, MonoDomain *> g_domains;  // add-in key -> its domain
CvClrUnloadNotice g_notice = nullptr;
MonoProfiler g_profiler;

void DomainUnloaded(MonoProfiler *, MonoDomain *domain) {
  if (g_notice && domain != g_root) g_notice(mono_domain_get_id(domain));
}

void Fail(CvClrError *error, int id, const std::string &text1, const std::string &text2) {
  error->failed = 1;
  error->messageId = id;
  std::snprintf(error->text1, sizeof error->text1, "%s", text1.c_str());
  std::snprintf(error->text2, sizeof error->text2, "%s", text2.c_str());
}

std::string ManagedText(MonoString *s) {
  if (!s) return std::string();
  char *t = mono_string_to_utf8(s);
  std::string text = t ? t : "";
  mono_free(t);
  return text;
}

std::string ClassName(MonoClass *k) {
  std::string ns = mono_class_get_namespace(k);
  return ns.empty() ? std::string(mono_class_get_name(k)) : ns + "." + mono_class_get_name(k);
}

void FailException(CvClrError *error, int id, const std::string &text1, MonoObject *exc) {
  MonoProperty *message = mono_class_get_property_from_name(mono_get_exception_class(), "Message");
  MonoObject *inner = nullptr;
  MonoString *text = message ? reinterpret_cast<MonoString *>(
                                   mono_property_get_value(message, exc, nullptr, &inner))
                             : nullptr;
  const std::string name = ClassName(mono_object_get_class(exc));
  Fail(error, id, text1.empty() ? name : text1, inner ? std::string() : ManagedText(text));
}

// The managed value of one argument for a parameter of type t, stored in *slot.
struct Slot {
  std::int32_t i32 = 0;
  std::int16_t i16 = 0;
  double d = 0;
  float f = 0;
  std::int64_t i64 = 0;
  MonoBoolean b = 0;
  void *ref = nullptr;  // a string, an array, a record's object (boxed for a structure)
  int type = 0;
  MonoClass *element = nullptr;
};

// The managed objects made for a call, held against the collector (which does not look
// into our own memory) until the call is over.
struct Held {
  std::vector<std::uint32_t> handles;
  void *Keep(void *object) {
    if (object) handles.push_back(mono_gchandle_new(static_cast<MonoObject *>(object), 1));
    return object;
  }
  ~Held() {
    for (std::uint32_t h : handles) mono_gchandle_free(h);
  }
};

double Number(const CvClrArg &a) {
  return a.kind == kCvClrDouble ? a.number : static_cast<double>(a.integer);
}

bool IsNumeric(int kind) {
  return kind == kCvClrDouble || kind == kCvClrInt32 || kind == kCvClrInt16 || kind == kCvClrBoolean;
}

// Whether the argument is a number the parameter's type holds: a whole-number type takes
// the number's whole part when that lies in its range, a single-precision one any finite
// number up to its largest (and infinities and NaN as themselves).
bool FitsNumber(const CvClrArg &a, double low, double high) {
  if (!IsNumeric(a.kind)) return false;
  const double n = Number(a);
  return n == n && std::trunc(n) >= low && std::trunc(n) <= high;
}
bool FitsSingle(const CvClrArg &a) {
  if (!IsNumeric(a.kind)) return false;
  const double n = Number(a);
  return !std::isfinite(n) || std::fabs(n) <= std::numeric_limits<float>::max();
}

// A structure or class a record can fill: not an enumeration, not a text, not an array.
bool IsRecordType(int type, MonoClass *k) {
  if (type == MONO_TYPE_VALUETYPE) return k && !mono_class_is_enum(k);
  return type == MONO_TYPE_CLASS && k;
}

// The instance fields of a record's class, in the order they are declared.
std::vector<MonoClassField *> InstanceFields(MonoClass *k) {
  std::vector<MonoClassField *> fields;
  void *iterator = nullptr;
  while (MonoClassField *f = mono_class_get_fields(k, &iterator))
    if (!(mono_field_get_flags(f) & 0x0010 /* static */)) fields.push_back(f);
  return fields;
}

void *Address(Slot *s) {
  switch (s->type) {
    case MONO_TYPE_I4: return &s->i32;
    case MONO_TYPE_I2: return &s->i16;
    case MONO_TYPE_I8: return &s->i64;
    case MONO_TYPE_R8: return &s->d;
    case MONO_TYPE_R4: return &s->f;
    case MONO_TYPE_BOOLEAN: return &s->b;
    default: return &s->ref;
  }
}

bool Fill(MonoDomain *domain, Held *held, MonoType *t, const CvClrArg &a, Slot *s);

// A new object of the record's class with the record's fields in the class's instance
// fields, one for one in order; false when the counts or a field's type do not fit.
bool FillRecord(MonoDomain *domain, Held *held, MonoClass *k, const CvClrArg &a, Slot *s) {
  if (a.kind != kCvClrRecord) return false;
  const std::vector<MonoClassField *> fields = InstanceFields(k);
  if (static_cast<int>(fields.size()) != a.memberCount) return false;
  MonoObject *object = static_cast<MonoObject *>(held->Keep(mono_object_new(domain, k)));
  if (!object) return false;
  if (!mono_class_is_valuetype(k)) {
    // A class runs its constructor without arguments, when it has one, before the fields
    // are set.
    if (MonoMethod *constructor = mono_class_get_method_from_name(k, ".ctor", 0)) {
      MonoObject *exc = nullptr;
      mono_runtime_invoke(constructor, object, nullptr, &exc);
      if (exc) return false;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    Slot field;
    MonoType *ft = mono_field_get_type(fields[i]);
    if (!Fill(domain, held, ft, a.members[i], &field)) return false;
    if (field.type == MONO_TYPE_VALUETYPE)
      mono_field_set_value(object, fields[i], mono_object_unbox(static_cast<MonoObject *>(field.ref)));
    else if (field.type == MONO_TYPE_STRING || field.type == MONO_TYPE_SZARRAY || field.type == MONO_TYPE_CLASS)
      mono_field_set_value(object, fields[i], field.ref);
    else
      mono_field_set_value(object, fields[i], Address(&field));
  }
  s->ref = object;
  return true;
}

// Fills the slot from the argument; false when the argument cannot become that type.
bool Fill(MonoDomain *domain, Held *held, MonoType *t, const CvClrArg &a, Slot *s) {
  const int type = mono_type_get_type(t);
  s->type = type;
  switch (type) {
    case MONO_TYPE_I4:
      if (!FitsNumber(a, -2147483648.0, 2147483647.0)) return false;
      s->i32 = static_cast<std::int32_t>(Number(a));
      return true;
    case MONO_TYPE_I2:
      if (!FitsNumber(a, -32768.0, 32767.0)) return false;
      s->i16 = static_cast<std::int16_t>(Number(a));
      return true;
    case MONO_TYPE_I8:
      // 2^63 itself is no 64-bit number; the largest double below it is.
      if (!FitsNumber(a, -9223372036854775808.0, 9223372036854774784.0)) return false;
      s->i64 = static_cast<std::int64_t>(Number(a));
      return true;
    case MONO_TYPE_R8: if (!IsNumeric(a.kind)) return false; s->d = Number(a); return true;
    case MONO_TYPE_R4:
      if (!FitsSingle(a)) return false;
      s->f = static_cast<float>(Number(a));
      return true;
    case MONO_TYPE_BOOLEAN: if (!IsNumeric(a.kind)) return false; s->b = Number(a) != 0; return true;
    case MONO_TYPE_STRING:
      if (a.kind != kCvClrString) return false;
      s->ref = held->Keep(mono_string_new(domain, a.text ? a.text : ""));
      return true;
    case MONO_TYPE_VALUETYPE:
    case MONO_TYPE_CLASS: {
      MonoClass *k = mono_class_from_mono_type(t);
      return IsRecordType(type, k) && FillRecord(domain, held, k, a, s);
    }
    case MONO_TYPE_SZARRAY: {
      MonoClass *element = mono_class_get_element_class(mono_class_from_mono_type(t));
      if (a.kind != kCvClrArray || !element) return false;
      s->element = element;
      auto *array = static_cast<MonoArray *>(
          held->Keep(mono_array_new(domain, element, static_cast<uintptr_t>(a.memberCount))));
      MonoType *elementType = mono_class_get_type(element);
      for (int k = 0; k < a.memberCount; ++k) {
        Slot e;
        if (!Fill(domain, held, elementType, a.members[k], &e)) return false;
        switch (e.type) {
          case MONO_TYPE_I4: mono_array_set(array, std::int32_t, k, e.i32); break;
          case MONO_TYPE_I2: mono_array_set(array, std::int16_t, k, e.i16); break;
          case MONO_TYPE_I8: mono_array_set(array, std::int64_t, k, e.i64); break;
          case MONO_TYPE_R8: mono_array_set(array, double, k, e.d); break;
          case MONO_TYPE_R4: mono_array_set(array, float, k, e.f); break;
          case MONO_TYPE_BOOLEAN: mono_array_set(array, MonoBoolean, k, e.b); break;
          case MONO_TYPE_STRING: mono_array_setref(array, k, static_cast<MonoString *>(e.ref)); break;
          case MONO_TYPE_CLASS: mono_array_setref(array, k, static_cast<MonoObject *>(e.ref)); break;
          case MONO_TYPE_VALUETYPE:
            mono_value_copy_array(array, k, mono_object_unbox(static_cast<MonoObject *>(e.ref)), 1);
            break;
          default: return false;
        }
      }
      s->ref = array;
      return true;
    }
    default:
      return false;
  }
}

// Writes managed data (at the address of a value of type t) back into the argument,
// keeping the argument's own kind; false (the argument left alone) for a number beyond the
// range of the argument's whole-number kind.
bool TakeBack(int type, void *at, CvClrArg *a) {
  double n = 0;
  switch (type) {
    case MONO_TYPE_I4: n = *static_cast<std::int32_t *>(at); break;
    case MONO_TYPE_I2: n = *static_cast<std::int16_t *>(at); break;
    case MONO_TYPE_I8: n = static_cast<double>(*static_cast<std::int64_t *>(at)); break;
    case MONO_TYPE_R8: n = *static_cast<double *>(at); break;
    case MONO_TYPE_R4: n = *static_cast<float *>(at); break;
    case MONO_TYPE_BOOLEAN: n = *static_cast<MonoBoolean *>(at) ? 1 : 0; break;
    case MONO_TYPE_STRING: {
      if (a->kind != kCvClrString) return true;
      const std::string text = ManagedText(*static_cast<MonoString **>(at));
      if (a->textReturned) std::free(a->text);
      a->text = strdup(text.c_str());
      a->textReturned = 1;
      return true;
    }
    default: return true;
  }
  if (a->kind == kCvClrDouble) {
    a->number = n;
  } else if (a->kind == kCvClrBoolean) {
    a->integer = n != 0;
  } else if (IsNumeric(a->kind)) {
    const double low = a->kind == kCvClrInt16 ? -32768.0 : -2147483648.0;
    const double high = a->kind == kCvClrInt16 ? 32767.0 : 2147483647.0;
    if (!(std::trunc(n) >= low && std::trunc(n) <= high)) return false;
    a->integer = static_cast<std::int32_t>(n);
  }
  return true;
}

void TakeBackRecord(MonoDomain *domain, MonoObject *object, CvClrArg *a);

void TakeBackArray(MonoDomain *domain, MonoArray *array, MonoClass *element, CvClrArg *a) {
  if (!array || a->kind != kCvClrArray) return;
  const int type = mono_type_get_type(mono_class_get_type(element));
  const int size = mono_class_array_element_size(element);
  const int n = static_cast<int>(mono_array_length(array));
  for (int k = 0; k < a->memberCount && k < n; ++k) {
    if (type == MONO_TYPE_VALUETYPE)
      TakeBackRecord(domain, mono_value_box(domain, element, mono_array_addr_with_size(array, size, k)), &a->members[k]);
    else if (type == MONO_TYPE_CLASS)
      TakeBackRecord(domain, mono_array_get(array, MonoObject *, k), &a->members[k]);
    else
      TakeBack(type, mono_array_addr_with_size(array, size, k), &a->members[k]);
  }
}

// A record's fields, one for one in the order of the class's instance fields.
void TakeBackRecord(MonoDomain *domain, MonoObject *object, CvClrArg *a) {
  if (!object || a->kind != kCvClrRecord) return;
  const std::vector<MonoClassField *> fields = InstanceFields(mono_object_get_class(object));
  for (std::size_t i = 0; i < fields.size() && static_cast<int>(i) < a->memberCount; ++i) {
    MonoType *ft = mono_field_get_type(fields[i]);
    const int type = mono_type_get_type(ft);
    CvClrArg *member = &a->members[i];
    if (type == MONO_TYPE_VALUETYPE || type == MONO_TYPE_CLASS) {
      TakeBackRecord(domain, mono_field_get_value_object(domain, fields[i], object), member);
    } else if (type == MONO_TYPE_SZARRAY) {
      MonoArray *array = nullptr;
      mono_field_get_value(object, fields[i], &array);
      TakeBackArray(domain, array, mono_class_get_element_class(mono_class_from_mono_type(ft)), member);
    } else {
      alignas(8) unsigned char data[8] = {};
      mono_field_get_value(object, fields[i], data);
      TakeBack(type, data, member);
    }
  }
}

// Whether the method's result (of type `type`) can become a result of the declared kind: a
// text for a text, a number or a logical for any number or logical.
bool ResultFits(int type, int kind) {
  if (kind == kCvClrString) return type == MONO_TYPE_STRING;
  if (!IsNumeric(kind)) return true;
  switch (type) {
    case MONO_TYPE_I4: case MONO_TYPE_I2: case MONO_TYPE_I8: case MONO_TYPE_R8: case MONO_TYPE_R4:
    case MONO_TYPE_BOOLEAN:
      return true;
    default:
      return false;
  }
}

MonoDomain *DomainOf(const std::string &key) {
  auto found = g_domains.find(key);
  if (found != g_domains.end()) return found->second;
  // The key is the caller's own text, in its own character set; the domain's friendly
  // name, a managed string, takes its ASCII letters and a "?" for each other byte.
  std::vector<char> name;
  for (unsigned char c : key) name.push_back(c < 0x80 && c >= 0x20 ? static_cast<char>(c) : '?');
  name.push_back(0);
  MonoDomain *domain = mono_domain_create_appdomain(name.data(), nullptr);
  if (domain) g_domains[key] = domain;
  return domain;
}

}  // namespace

CV_CLR_EXPORT int cvclr_start(char *error, int errorSize) {
  if (g_root) return 1;
  mono_config_parse(nullptr);
  MonoProfilerHandle profiler = mono_profiler_create(&g_profiler);
  mono_profiler_set_domain_unloaded_callback(profiler, &DomainUnloaded);
  g_root = mono_jit_init("corvane");
  if (!g_root) {
    std::snprintf(error, static_cast<std::size_t>(errorSize), "%s", "the Mono runtime did not start");
    return 0;
  }
  return 1;
}

CV_CLR_EXPORT void cvclr_set_unload_notice(CvClrUnloadNotice notice) { g_notice = notice; }

CV_CLR_EXPORT void cvclr_free(char *text) { std::free(text); }

CV_CLR_EXPORT int cvclr_call(const char *key, const char *assemblyPath, const char *className,
                             const char *methodName, CvClrArg *arguments, int count,
                             CvClrArg *result, CvClrError *error) {
  if (!g_root) {
    Fail(error, kFailOther, "Mono", "the runtime does not run");
    return 0;
  }
  mono_thread_attach(g_root);
  MonoDomain *domain = DomainOf(key);
  if (!domain) {
    Fail(error, kFailOther, "AppDomain", key);
    return 0;
  }
  struct Back {
    MonoDomain *root;
    ~Back() { mono_domain_set(root, 0); }
  } back{g_root};
  mono_domain_set(domain, 0);
  MonoAssembly *assembly = mono_domain_assembly_open(domain, assemblyPath);
  if (!assembly) {
    Fail(error, kFailAssembly, assemblyPath, "System.IO.FileNotFoundException, the assembly could not be loaded");
    return 0;
  }
  std::string cls = className;
  const std::size_t dot = cls.rfind('.');
  const std::string ns = dot == std::string::npos ? std::string() : cls.substr(0, dot);
  const std::string name = dot == std::string::npos ? cls : cls.substr(dot + 1);
  MonoClass *klass = mono_class_from_name(mono_assembly_get_image(assembly), ns.c_str(), name.c_str());
  if (!klass) {
    Fail(error, kFailClass, className, "System.TypeLoadException, the class is not in the assembly");
    return 0;
  }
  MonoMethod *method = mono_class_get_method_from_name(klass, methodName, count);
  if (!method || !(mono_method_get_flags(method, nullptr) & 0x0010 /* static */)) {
    Fail(error, kFailMethod, methodName, methodName);
    return 0;
  }
  MonoMethodSignature *signature = mono_method_signature(method);
  if (result && result->kind != kCvClrNone &&
      !ResultFits(mono_type_get_type(mono_signature_get_return_type(signature)), result->kind)) {
    // Taken as it is, the declared result would be left at nothing while the call seemed
    // to succeed: refused before the method runs, as an argument that does not fit is.
    Fail(error, kFailArgument, methodName, "System.ArgumentException, the result does not fit the declared type");
    return 0;
  }
  Held held;
  std::vector<Slot> slots(static_cast<std::size_t>(count));
  std::vector<void *> pointers(static_cast<std::size_t>(count));
  std::vector<MonoType *> types;
  void *iterator = nullptr;
  while (MonoType *t = mono_signature_get_params(signature, &iterator)) types.push_back(t);
  for (int k = 0; k < count; ++k) {
    MonoType *t = types[static_cast<std::size_t>(k)];
    Slot &s = slots[static_cast<std::size_t>(k)];
    if ((mono_type_is_byref(t) && !arguments[k].byRef) || !Fill(domain, &held, t, arguments[k], &s)) {
      Fail(error, kFailArgument, methodName,
           "System.ArgumentException, argument " + std::to_string(k + 1) + " does not fit the parameter");
      return 0;
    }
    // A structure goes as its data, by value and by reference alike; texts, arrays and
    // objects of classes as themselves, or as the place that holds them by reference.
    if (s.type == MONO_TYPE_VALUETYPE)
      pointers[static_cast<std::size_t>(k)] = mono_object_unbox(static_cast<MonoObject *>(s.ref));
    else if (mono_type_is_byref(t))
      pointers[static_cast<std::size_t>(k)] = Address(&s);
    else if (s.type == MONO_TYPE_STRING || s.type == MONO_TYPE_SZARRAY || s.type == MONO_TYPE_CLASS)
      pointers[static_cast<std::size_t>(k)] = s.ref;
    else
      pointers[static_cast<std::size_t>(k)] = Address(&s);
  }
  MonoObject *exc = nullptr;
  MonoObject *returned = mono_runtime_invoke(method, nullptr, pointers.data(), &exc);
  if (exc) {
    FailException(error, kFailUser, std::string(), exc);
    return 0;
  }
  // What a by-reference parameter was set to is kept from the collector while it is read.
  for (int k = 0; k < count; ++k) {
    Slot &s = slots[static_cast<std::size_t>(k)];
    if (mono_type_is_byref(types[static_cast<std::size_t>(k)]) && s.type != MONO_TYPE_VALUETYPE) held.Keep(s.ref);
  }
  // Arrays and objects of classes are shared with the method: a variable gets what the
  // method left in them. A structure comes back only from a by-reference parameter.
  for (int k = 0; k < count; ++k) {
    Slot &s = slots[static_cast<std::size_t>(k)];
    CvClrArg *a = &arguments[k];
    const bool byRef = mono_type_is_byref(types[static_cast<std::size_t>(k)]);
    if (s.type == MONO_TYPE_SZARRAY) {
      if (a->byRef) TakeBackArray(domain, static_cast<MonoArray *>(s.ref), s.element, a);
    } else if (s.type == MONO_TYPE_CLASS) {
      if (a->byRef) TakeBackRecord(domain, static_cast<MonoObject *>(s.ref), a);
    } else if (s.type == MONO_TYPE_VALUETYPE) {
      if (byRef) TakeBackRecord(domain, static_cast<MonoObject *>(s.ref), a);
    } else if (byRef && !TakeBack(s.type, Address(&s), a)) {
      Fail(error, kFailArgument, methodName,
           "System.OverflowException, argument " + std::to_string(k + 1) + " came back beyond its variable's range");
      return 0;
    }
  }
  if (result && result->kind != kCvClrNone) {
    MonoType *rt = mono_signature_get_return_type(signature);
    const int type = mono_type_get_type(rt);
    if (type == MONO_TYPE_VOID || !returned) return 1;
    if (type == MONO_TYPE_STRING) {
      MonoString *s = reinterpret_cast<MonoString *>(returned);
      TakeBack(type, &s, result);
    } else if (type != MONO_TYPE_SZARRAY && type != MONO_TYPE_CLASS && type != MONO_TYPE_OBJECT &&
               !TakeBack(type, mono_object_unbox(returned), result)) {
      Fail(error, kFailArgument, methodName, "System.OverflowException, the result is beyond the declared type's range");
      return 0;
    }
  }
  return 1;
}

CV_CLR_EXPORT std::int32_t cvclr_domain_id(const char *key) {
  auto found = g_domains.find(key);
  return found == g_domains.end() ? 0 : mono_domain_get_id(found->second);
}

CV_CLR_EXPORT int cvclr_unload(const char *key) {
  auto found = g_domains.find(key);
  if (found == g_domains.end()) return 1;
  MonoDomain *domain = found->second;
  g_domains.erase(found);
  mono_thread_attach(g_root);
  mono_domain_set(g_root, 0);
  mono_domain_unload(domain);
  return 1;
}
