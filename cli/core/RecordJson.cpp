/*
 * Turns the antenna tables into JSON text and back, driven by lists that give each record member's
 * name, storage kind, byte offset and width. Writing runs from WriteTablesJson through DumpWriter,
 * which renders one record at a time into a buffer. Reading runs from TablesFromJson through
 * ArrayFromJson and RecordFromJson to the Set functions, which check a value before storing it.
 * Both directions walk the same lists, so a field added to one is written and read alike. Text is
 * CP932 in the records and UTF-8 in the JSON.
 */
#include "cli/core/RecordJson.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "model/FixedText.h"
#include "model/Records.h"
#include "platform/Cp932.h"

namespace cli {

namespace {

using json = nlohmann::ordered_json;
using namespace model;

// How the bytes of a field are read and written. A new kind needs a case in RecordToJson,
// RefillRecordJson and RecordFromJson alike.
enum class Kind { Text, I16, U8, U32, Doubles22, Positions };

// One field of a record: its name, how it is stored, where and how wide.
struct Field {
  const char* name;
  Kind kind;
  size_t offset;
  // Used for Text only; the other kinds imply their own size.
  size_t width;
};

// The member's name becomes the JSON key, so renaming a member in the record changes the file
// format.
#define FIELD(R, member, kind) \
  Field { #member, kind, offsetof(R, member), sizeof(R::member) }

// The order here is the order of the keys in the dump. Nothing checks a kind against its member's
// type: a kind wider than the member would read and write into its neighbours.
const std::vector<Field> kAntennaFields = {
    FIELD(AntennaRecord, type, Kind::I16),
    FIELD(AntennaRecord, pcvRegistered, Kind::U8),
    FIELD(AntennaRecord, rinexName, Kind::Text),
    FIELD(AntennaRecord, detailName, Kind::Text),
    FIELD(AntennaRecord, name, Kind::Text),
    FIELD(AntennaRecord, sectionName, Kind::Text),
    FIELD(AntennaRecord, dcName, Kind::Text),
    FIELD(AntennaRecord, manufacturer, Kind::Text),
    FIELD(AntennaRecord, className, Kind::Text),
    FIELD(AntennaRecord, partNumber, Kind::Text),
    FIELD(AntennaRecord, charCode, Kind::Text),
    FIELD(AntennaRecord, dcId, Kind::I16),
    FIELD(AntennaRecord, defaultTable, Kind::Text),
    FIELD(AntennaRecord, defaultTableVersion, Kind::Text),
    FIELD(AntennaRecord, ngsTable, Kind::Text),
    FIELD(AntennaRecord, ngsTableVersion, Kind::Text),
    FIELD(AntennaRecord, ifeTable, Kind::Text),
    FIELD(AntennaRecord, ifeTableVersion, Kind::Text),
    FIELD(AntennaRecord, pcvTable, Kind::Text),
    FIELD(AntennaRecord, pcvVersion, Kind::Text),
    FIELD(AntennaRecord, standardPosition, Kind::U8),
    FIELD(AntennaRecord, positionCount, Kind::U8),
    FIELD(AntennaRecord, positions, Kind::Positions),
    FIELD(AntennaRecord, graphicsFile, Kind::Text),
    FIELD(AntennaRecord, freq, Kind::U8),
    FIELD(AntennaRecord, listRow, Kind::U32),
    FIELD(AntennaRecord, linked, Kind::U32),
};

const std::vector<Field> kVendorFields = {
    FIELD(VendorAntennaRecord, type, Kind::I16),
    FIELD(VendorAntennaRecord, rinexName, Kind::Text),
    FIELD(VendorAntennaRecord, charCode, Kind::Text),
    FIELD(VendorAntennaRecord, sectionName, Kind::Text),
    FIELD(VendorAntennaRecord, name, Kind::Text),
    FIELD(VendorAntennaRecord, defaultTableVersion, Kind::Text),
    FIELD(VendorAntennaRecord, ngsTableVersion, Kind::Text),
    FIELD(VendorAntennaRecord, ifeTableVersion, Kind::Text),
};

const std::vector<Field> kLinkFields = {
    FIELD(JsimLinkRecord, type, Kind::I16),
    FIELD(JsimLinkRecord, rinexName, Kind::Text),  // raw 20 bytes; may fill the field
    FIELD(JsimLinkRecord, jsimName, Kind::Text),
};

const std::vector<Field> kJsimFields = {
    FIELD(JsimPcvRecord, serial, Kind::U32),       FIELD(JsimPcvRecord, exported, Kind::U8),
    FIELD(JsimPcvRecord, jsimName, Kind::Text),    FIELD(JsimPcvRecord, makerCode, Kind::Text),
    FIELD(JsimPcvRecord, description, Kind::Text), FIELD(JsimPcvRecord, sourceCode, Kind::Text),
    FIELD(JsimPcvRecord, number, Kind::U8),        FIELD(JsimPcvRecord, version, Kind::Text),
    FIELD(JsimPcvRecord, l1, Kind::Doubles22),     FIELD(JsimPcvRecord, l2, Kind::Doubles22),
};

// As text, version ends at its first zero, so the issue date that one slot keeps behind it is not
// covered by this list; WriteTablesJson and TablesFromJson carry it separately as issueDate.
const std::vector<Field> kVersionFields = {
    FIELD(VersionSlot, kind, Kind::I16),
    FIELD(VersionSlot, name, Kind::Text),
    FIELD(VersionSlot, version, Kind::Text),
};

#undef FIELD

// Copies the bytes out instead of casting the pointer, so a value may lie at an offset that is not
// aligned for T.
template <class T>
T Get(const unsigned char* base, size_t offset) {
  T v;
  std::memcpy(&v, base + offset, sizeof v);
  return v;
}

// JSON has no NaN or infinity, so both are written as null. SetDouble reads null back as NaN,
// which means an infinity does not survive the round trip.
json Number(double d) { return std::isfinite(d) ? json(d) : json(nullptr); }

// The width bounds the text, because a raw field may be filled to its last byte without a closing
// zero.
json Text(const unsigned char* p, size_t width) {
  return platform::Cp932ToUtf8(FieldText(reinterpret_cast<const char*>(p), width));
}

json PositionToJson(const unsigned char* p) {
  return json{{"radius", Number(Get<double>(p, offsetof(MeasurePosition, radius)))},
              {"height", Number(Get<double>(p, offsetof(MeasurePosition, height)))},
              {"slope", Number(Get<double>(p, offsetof(MeasurePosition, slope)))},
              {"name", Text(p + offsetof(MeasurePosition, name), sizeof(MeasurePosition::name))}};
}

// The record must be of the type that fields was built for; the void pointer lets one function
// serve all record types.
json RecordToJson(const void* record, const std::vector<Field>& fields) {
  const auto* base = static_cast<const unsigned char*>(record);
  json out = json::object();
  for (const Field& f : fields) {
    const unsigned char* p = base + f.offset;
    switch (f.kind) {
      case Kind::Text:
        out[f.name] = Text(p, f.width);
        break;
      case Kind::I16:
        out[f.name] = Get<int16_t>(p, 0);
        break;
      case Kind::U8:
        out[f.name] = Get<uint8_t>(p, 0);
        break;
      case Kind::U32:
        out[f.name] = Get<uint32_t>(p, 0);
        break;
      case Kind::Doubles22: {
        json a = json::array();
        for (size_t i = 0; i < 22; ++i) a.push_back(Number(Get<double>(p, i * sizeof(double))));
        out[f.name] = a;
        break;
      }
      case Kind::Positions: {
        json a = json::array();
        // All five positions are written, whatever positionCount says, so the unused ones appear
        // in the dump too.
        for (size_t i = 0; i < 5; ++i) a.push_back(PositionToJson(p + i * sizeof(MeasurePosition)));
        out[f.name] = a;
        break;
      }
    }
  }
  return out;
}

// Sets the values of row, made by RecordToJson with the same fields, to those of record. The
// dump fills one row per table this way, sparing a new tree per record.
void RefillRecordJson(json& row, const void* record, const std::vector<Field>& fields) {
  const auto* base = static_cast<const unsigned char*>(record);
  // Steps through the members of row and the field list together, without looking up keys. This
  // relies on ordered_json keeping the order in which RecordToJson inserted them.
  auto it = row.begin();
  for (const Field& f : fields) {
    const unsigned char* p = base + f.offset;
    switch (f.kind) {
      case Kind::Text:
        // get_ref throws unless the value is already a string, which RecordToJson has made it.
        it->get_ref<std::string&>() =
            platform::Cp932ToUtf8(FieldText(reinterpret_cast<const char*>(p), f.width));
        break;
      case Kind::I16:
        *it = Get<int16_t>(p, 0);
        break;
      case Kind::U8:
        *it = Get<uint8_t>(p, 0);
        break;
      case Kind::U32:
        *it = Get<uint32_t>(p, 0);
        break;
      case Kind::Doubles22:
        for (size_t i = 0; i < 22; ++i) (*it)[i] = Number(Get<double>(p, i * sizeof(double)));
        break;
      case Kind::Positions:
        for (size_t i = 0; i < 5; ++i) {
          const unsigned char* pos = p + i * sizeof(MeasurePosition);
          json& at = (*it)[i];
          // The order radius, height, slope, name must stay that of PositionToJson, since the
          // members are reached by position and not by key.
          auto v = at.begin();
          *v++ = Number(Get<double>(pos, offsetof(MeasurePosition, radius)));
          *v++ = Number(Get<double>(pos, offsetof(MeasurePosition, height)));
          *v++ = Number(Get<double>(pos, offsetof(MeasurePosition, slope)));
          v->get_ref<std::string&>() = platform::Cp932ToUtf8(
              FieldText(reinterpret_cast<const char*>(pos + offsetof(MeasurePosition, name)),
                        sizeof(MeasurePosition::name)));
        }
        break;
    }
    ++it;
  }
}

// --- reading back ---

bool SetText(unsigned char* p, size_t width, bool raw, const json& v, std::string* error) {
  if (!v.is_string()) {
    *error = "is not a text";
    return false;
  }
  const auto converted = platform::Utf8ToCp932(v.get<std::string>());
  if (!converted) {
    *error = "has a character that code page 932 lacks";
    return false;
  }
  const std::string& cp932 = *converted;
  // A raw field may use its full width; any other keeps one byte for the closing zero. A width of
  // 20 thus holds 20 bytes raw and 19 otherwise. The length is counted after conversion, so a
  // double-byte character takes two.
  const size_t room = raw ? width : width - 1;
  if (cp932.size() > room) {
    *error = "is " + std::to_string(cp932.size()) + " bytes long; the field holds " +
             std::to_string(room);
    return false;
  }
  // Clearing the whole field supplies the closing zero and leaves no old bytes behind a shorter
  // text.
  std::memset(p, 0, width);
  std::memcpy(p, cp932.data(), cp932.size());
  return true;
}

template <class T>
bool SetInt(unsigned char* p, const json& v, std::string* error) {
  // A number written with a fraction, even 3.0, is a float to the parser and is refused.
  if (!v.is_number_integer()) {
    *error = "is not a whole number";
    return false;
  }
  const auto n = v.get<int64_t>();
  // The range is checked before narrowing: for a uint8_t, 256 is reported as out of range where
  // the cast would have made it 0.
  if (n < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      n > static_cast<int64_t>(std::numeric_limits<T>::max())) {
    *error = "is out of range";
    return false;
  }
  const T t = static_cast<T>(n);
  std::memcpy(p, &t, sizeof t);
  return true;
}

bool SetDouble(unsigned char* p, const json& v, std::string* error) {
  double d = 0;
  // The counterpart of Number, which writes a value that is not finite as null.
  if (v.is_null()) {
    d = std::numeric_limits<double>::quiet_NaN();
  } else if (v.is_number()) {
    d = v.get<double>();
  } else {
    *error = "is not a number";
    return false;
  }
  std::memcpy(p, &d, sizeof d);
  return true;
}

bool SetDoubles(unsigned char* p, size_t count, const json& v, std::string* error) {
  // The count must match exactly, unlike the positions, which may be fewer.
  if (!v.is_array() || v.size() != count) {
    *error = "is not an array of " + std::to_string(count) + " numbers";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!SetDouble(p + i * sizeof(double), v[i], error)) return false;
  }
  return true;
}

bool SetPositions(unsigned char* p, const json& v, std::string* error) {
  // Positions left out stay zero, because RecordFromJson has cleared the record. positionCount is
  // a field of its own and is not derived from the array's length.
  if (!v.is_array() || v.size() > 5) {
    *error = "is not an array of at most 5 positions";
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    unsigned char* q = p + i * sizeof(MeasurePosition);
    const json& pos = v[i];
    if (!pos.is_object()) {
      *error = "position " + std::to_string(i) + " is not an object";
      return false;
    }
    for (const auto& [key, off] : {std::pair{"radius", offsetof(MeasurePosition, radius)},
                                   {"height", offsetof(MeasurePosition, height)},
                                   {"slope", offsetof(MeasurePosition, slope)}}) {
      // A missing key is no error and leaves the value at zero.
      if (pos.contains(key) && !SetDouble(q + off, pos[key], error)) {
        *error = "position " + std::to_string(i) + " " + key + " " + *error;
        return false;
      }
    }
    if (pos.contains("name") &&
        !SetText(q + offsetof(MeasurePosition, name), sizeof(MeasurePosition::name), false,
                 pos["name"], error)) {
      *error = "position " + std::to_string(i) + " name " + *error;
      return false;
    }
  }
  return true;
}

bool RecordFromJson(const json& j, void* record, size_t size, const std::vector<Field>& fields,
                    bool rawLinkName, std::string* error) {
  auto* base = static_cast<unsigned char*>(record);
  // Starts from all zeros, so the bytes between fields are defined as well. Keys of the object
  // that match no field are ignored.
  std::memset(base, 0, size);
  if (!j.is_object()) {
    *error = "is not an object";
    return false;
  }
  for (const Field& f : fields) {
    if (!j.contains(f.name)) continue;  // fields left out stay zero
    const json& v = j[f.name];
    unsigned char* p = base + f.offset;
    bool ok = false;
    switch (f.kind) {
      case Kind::Text:
        // Only the rinexName of a link record may fill its field without a closing zero;
        // ArrayFromJson sets the flag for that record type.
        ok = SetText(p, f.width, rawLinkName && std::strcmp(f.name, "rinexName") == 0, v, error);
        break;
      case Kind::I16:
        ok = SetInt<int16_t>(p, v, error);
        break;
      case Kind::U8:
        ok = SetInt<uint8_t>(p, v, error);
        break;
      case Kind::U32:
        ok = SetInt<uint32_t>(p, v, error);
        break;
      case Kind::Doubles22:
        ok = SetDoubles(p, 22, v, error);
        break;
      case Kind::Positions:
        ok = SetPositions(p, v, error);
        break;
    }
    // Each level puts its place in front of the message from below, giving for example
    // "antennas[3]: field positions position 2 height is not a number".
    if (!ok) {
      *error = std::string("field ") + f.name + " " + *error;
      return false;
    }
  }
  return true;
}

template <class R>
bool ArrayFromJson(const json& j, const char* key, const std::vector<Field>& fields,
                   std::vector<R>* out, std::string* error) {
  out->clear();
  // A table missing from the input counts as empty, not as an error.
  if (!j.contains(key)) return true;
  const json& a = j[key];
  if (!a.is_array()) {
    *error = std::string(key) + " is not an array";
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    R r;
    // RecordFromJson fills every byte of r, so it needs no initial value. The record joins the
    // table only once all its fields were accepted.
    if (!RecordFromJson(a[i], &r, sizeof r, fields, std::is_same_v<R, JsimLinkRecord>, error)) {
      *error = std::string(key) + "[" + std::to_string(i) + "]: " + *error;
      return false;
    }
    out->push_back(r);
  }
  return true;
}

}  // namespace

namespace {

// Writes the dump in pieces of about this size: the text of a large table is never held whole.
constexpr size_t kFlushBytes = size_t{1} << 16;

// The dump's text as json::dump(1) gives it for the whole object, written record by record so
// that neither the whole tree nor the whole text is held at once.
class DumpWriter {
 public:
  // The stream is borrowed and not closed here. There is no flush on destruction, so the tail of
  // the text is written only when Finish is called.
  explicit DumpWriter(std::FILE* out) : out_(out) {}

  // Appends value as it stands inside the dump at the given depth: its lines after the first
  // are indented by depth blanks (a text's line feeds are escaped, so every line feed of the
  // text ends one of its lines).
  void Value(const json& value, int depth) {
    // At depth 2, a row dumped as "{", one member indented by one blank and "}" comes out with
    // three blanks before the member and two before the closing brace. The first line gets none,
    // since the caller has already placed it.
    const std::string text = value.dump(1);
    for (size_t from = 0; from < text.size();) {
      const size_t end = std::min(text.find('\n', from), text.size());
      buffer_.append(text, from, end - from);
      // The last line gets no line feed, so that the caller can put a comma behind it.
      if (end == text.size()) break;
      buffer_ += '\n';
      buffer_.append(static_cast<size_t>(depth), ' ');
      from = end + 1;
    }
    // The size is checked only after a whole value, so the buffer can exceed kFlushBytes by that
    // value's text.
    FlushIfFull();
  }

  template <class R>
  void Array(const char* key, const std::vector<R>& records, const std::vector<Field>& fields,
             bool bLast) {
    Key(key);
    // An empty table is written as dump would write it, and has no first record to build the row
    // from.
    if (records.empty()) {
      buffer_ += "[]";
    } else {
      buffer_ += "[\n";
      // The first record builds the tree, which already holds its values; later records only
      // overwrite them.
      json row = RecordToJson(&records[0], fields);
      for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0) RefillRecordJson(row, &records[i], fields);
        buffer_ += "  ";
        Value(row, 2);
        buffer_ += i + 1 < records.size() ? ",\n" : "\n";
      }
      buffer_ += " ]";
    }
    buffer_ += bLast ? "\n" : ",\n";
  }

  // The key is not escaped, so it must hold no quotes, backslashes or control characters.
  void Key(const char* key) {
    buffer_ += " \"";
    buffer_ += key;
    buffer_ += "\": ";
  }

  void Literal(const char* text) { buffer_ += text; }

  // Writes what is left; fails when any write failed (a full disk, a closed pipe).
  platform::Result<> Finish() {
    Flush();
    // Flush ignores the result of fwrite. The stream's error flag stays set after a failed write,
    // so this one check also covers the pieces written earlier.
    if (std::fflush(out_) != 0 || std::ferror(out_) != 0) {
      return platform::Fail(std::string("the tables could not be written: ") +
                            std::strerror(errno));
    }
    return {};
  }

 private:
  void FlushIfFull() {
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
  }

  std::FILE* out_;
  std::string buffer_;
};

}  // namespace

platform::Result<> WriteTablesJson(const AntennaTables& t, std::FILE* out) {
  json versions = json::array();
  for (int i = 0; i < kSlotCount; ++i) {
    json v = RecordToJson(&t.versions[i], kVersionFields);
    // Slot kinds count from 1 and the array from 0.
    if (i == kSlotJsim - 1) {
      // The phase-characteristic slot holds the file's date of issue in bytes 6 to 14 of its
      // version, behind the version text and its zero.
      const auto* bytes = reinterpret_cast<const unsigned char*>(t.versions[i].version);
      // Nine bytes are a date of up to eight characters and its zero.
      v["issueDate"] = Text(bytes + 6, 9);
    }
    versions.push_back(std::move(v));
  }
  DumpWriter w(out);
  // The blanks and line feeds written by hand here and in Array must match those of dump(1).
  w.Literal("{\n");
  w.Array("antennas", t.antennas, kAntennaFields, false);
  w.Array("vendorAntennas", t.vendorAntennas, kVendorFields, false);
  w.Array("links", t.links, kLinkFields, false);
  w.Array("jsimRecords", t.jsimRecords, kJsimFields, false);
  w.Key("versions");
  // The versions are few, so they are built as one tree. They come last, which is why every Array
  // call above passes false and gets its comma.
  w.Value(versions, 1);
  w.Literal("\n}\n");
  return w.Finish();
}

platform::Result<AntennaTables> TablesFromJson(const json& j) {
  if (!j.is_object()) return platform::Fail("the tables are not a JSON object");
  AntennaTables tables;
  std::string why;
  std::vector<VersionSlot> versions;
  // The first table that fails stops the reading, and the caller gets the message instead of
  // partly filled tables.
  if (!ArrayFromJson(j, "antennas", kAntennaFields, &tables.antennas, &why) ||
      !ArrayFromJson(j, "vendorAntennas", kVendorFields, &tables.vendorAntennas, &why) ||
      !ArrayFromJson(j, "links", kLinkFields, &tables.links, &why) ||
      !ArrayFromJson(j, "jsimRecords", kJsimFields, &tables.jsimRecords, &why) ||
      !ArrayFromJson(j, "versions", kVersionFields, &versions, &why)) {
    return platform::Fail(std::move(why));
  }
  tables.ClearSlots();
  // ArrayFromJson stores one record per element or fails, so versions[i] was read from jv[i].
  const json& jv = j.contains("versions") ? j["versions"] : json::array();
  for (size_t i = 0; i < versions.size(); ++i) {
    VersionSlot& v = versions[i];
    // The kind decides the slot, so the entries may come in any order.
    if (v.kind < 1 || v.kind > kSlotCount) {
      if (v.name[0] == 0) continue;  // an unused slot of a dump
      return platform::Fail("versions[" + std::to_string(i) + "]: kind " + std::to_string(v.kind) +
                            " is not 1 to 10");
    }
    if (v.kind == kSlotJsim && jv[i].contains("issueDate")) {
      const json& d = jv[i]["issueDate"];
      // A value that is not a string is replaced by an empty one, as get would throw on it; the
      // check below then refuses it.
      const auto cp932Date = platform::Utf8ToCp932(d.is_string() ? d.get<std::string>() : "");
      const std::string date = cp932Date ? *cp932Date : std::string();
      if (!d.is_string() || !cp932Date || date.size() > 8) {
        return platform::Fail("versions[" + std::to_string(i) + "]: issueDate is not 8 characters");
      }
      // The nine bytes are cleared first, so a date shorter than eight characters, or an empty
      // one, still ends in a zero.
      std::memset(v.version + 6, 0, 9);
      std::memcpy(v.version + 6, date.data(), date.size());
    }
    // When two entries have the same kind, the later one replaces the earlier.
    tables.versions[v.kind - 1] = v;
  }
  return tables;
}

}  // namespace cli
