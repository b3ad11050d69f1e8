// The update catalogue GnssInfo.xml as the module reads it: the newest versions of the data it
// manages and where to fetch the three downloadable files.
//
// Format: root element AntennaPhaseCharacteristic; of each item element (GNSSDATA, Receiver,
// Antenna, JSIM_ANT, UPDATE, KorvaneCFGUpdate) only the first child of the root with that name
// counts. An item's children are walked in document order and the walk stops at the first
// node that is not an element; white space between elements is not a node. A field's text is
// the value of its first child when that is text, CDATA or a comment, else empty; it is not
// trimmed. Names match exactly, case included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace update {

// One downloadable file of the catalogue; CP932 texts.
struct GnssInfoItem {
  std::string version;   // free text, compared by CompareVersion
  std::string url;       // absolute http or https URL
  std::string fileName;  // local file name: only the last name component of the catalogue's
                         // value, so that it cannot name a file in another folder
};

// The catalogue record; CP932 texts, empty where the catalogue has no such element.
struct GnssInfo {
  std::string gnssDataVersion;  // GNSSDATA/Version: the phase-characteristic data
  std::string antennaVersion;   // Antenna/Version: antenna definitions of the configuration
  std::string receiverVersion;  // Receiver/Version: receiver definitions of the configuration
  GnssInfoItem cfgUpdate;       // KorvaneCFGUpdate: the configuration installer
  GnssInfoItem jsimAnt;         // JSIM_ANT: the JSIM_ANT.001 phase-characteristic file
  GnssInfoItem antUpdate;       // UPDATE: the antenna update file
};

// Largest catalogue file read; a bigger one is not a catalogue.
inline constexpr size_t kMaxCatalogueBytes = 16u << 20;

// Reads the catalogue at path. Succeeds with the catalogue (fields the file lacks empty) when
// the file exists, is well-formed XML and has the root element AntennaPhaseCharacteristic
// (even when it holds no item). Fails, with a message saying why, for a missing or unreadable
// file, a malformed document, a wrong root, a document that declares entities (refused: a
// catalogue never needs them, and they are the means of expansion bombs and of reaching
// outside files), text that is not valid in its encoding, a file over kMaxCatalogueBytes (the
// only size limit: any text node within it is read, however long). The parser never touches the
// network or any other file. A document declared Shift_JIS is read as code page 932, whose
// extension characters the suite's own files use. Characters that code page 932 lacks become
// "?". Shows nothing; safe on any thread.
platform::Result<GnssInfo> ReadGnssInfo(const std::string& path);

// The same from the file's bytes.
platform::Result<GnssInfo> ReadGnssInfoBytes(std::string_view bytes);

// The last name component of a UTF-8 file name: what follows the last '/' or '\', without a
// drive ("C:"); "." and ".." give the empty name.
std::string LastNameComponent(std::string_view name);

}  // namespace update
