// Records and a workspace for the export tests: the entry of the worked example of the
// phase-characteristic file, antenna builders, and a workspace with the vendor's folders, host
// settings that point at the real helper, and a working store.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "model/StoreFixture.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"

namespace exporttest {

namespace fs = std::filesystem;

inline std::string Data(const std::string& name) {
  return testsupport::FixturePath("export", name);
}

// CP932 bytes of the position names the vendor uses.
inline const char* const kBottom = "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA";  // ｱﾝﾃﾅ底面
inline const char* const kNotch = "\xC9\xAF\xC1";                       // ﾉｯﾁ

// The entry ABC-100 of the worked example of the phase-characteristic file.
inline model::JsimPcvRecord WorkedEntry() {
  auto e = model::ZeroRecord<model::JsimPcvRecord>();
  e.serial = 1;
  model::SetFieldText(e.jsimName, "ABC-100");
  model::SetFieldText(e.makerCode, "SOK");
  model::SetFieldText(e.description, "EXAMPLE GEODETIC ANTENNA");
  model::SetFieldText(e.sourceCode, "XYZ");
  e.number = 1;
  model::SetFieldText(e.version, "20200401");
  const double l1[22] = {0.6, -0.4, 64.3, 0.0, 0.5, 1.0,  1.4,  1.7,  1.9,  2.0,  1.9,
                         1.7, 1.4,  1.0,  0.6, 0.2, -0.2, -0.5, -0.8, -1.0, -1.1, -1.2};
  const double l2[22] = {0.3, 0.2, 60.1, 0.0, 0.4,  0.8,  1.1,  1.3,  1.4,  1.4,  1.3,
                         1.1, 0.8, 0.5,  0.2, -0.1, -0.4, -0.6, -0.8, -0.9, -1.0, -1.0};
  for (int i = 0; i < 22; ++i) {
    e.l1[i] = l1[i];
    e.l2[i] = l2[i];
  }
  return e;
}

// Version slot kind 3 as the import of the worked example leaves it.
inline model::VersionSlot WorkedJsimSlot() {
  auto s = model::ZeroRecord<model::VersionSlot>();
  s.kind = 3;
  model::SetFieldText(s.name, "JSIM_ANT.001");
  model::SetFieldText(s.version, "1.02");
  model::SetFieldText(s.version + 6, 9, "20200401");
  return s;
}

inline model::MeasurePosition Position(double radius, double height, double slope,
                                       const char* name) {
  model::MeasurePosition p{};
  p.radius = radius;
  p.height = height;
  p.slope = slope;
  model::SetFieldText(p.name, name);
  return p;
}

// An antenna with its names, one measurement position (height 0) and no phase table.
inline model::AntennaRecord MakeAntenna(int type, const std::string& rinexName,
                                        const std::string& section,
                                        const std::string& manufacturer = "Maker") {
  auto a = model::ZeroRecord<model::AntennaRecord>();
  a.type = static_cast<int16_t>(type);
  model::SetFieldText(a.rinexName, rinexName);
  model::SetFieldText(a.name, rinexName);
  model::SetFieldText(a.sectionName, section);
  model::SetFieldText(a.manufacturer, manufacturer);
  a.positionCount = 1;
  a.positions[0] = Position(0.1, 0.0, 0.2, kBottom);
  return a;
}

// An antenna of the import that carries the module's phase table pcvTable.
inline model::AntennaRecord MakePcvAntenna(int type, const std::string& rinexName,
                                           const std::string& pcvTable) {
  model::AntennaRecord a = MakeAntenna(type, rinexName, rinexName);
  a.pcvRegistered = 1;
  model::SetFieldText(a.pcvTable, pcvTable);
  return a;
}

inline model::JsimLinkRecord LinkOf(const model::AntennaRecord& a, const std::string& jsimName) {
  auto l = model::ZeroRecord<model::JsimLinkRecord>();
  l.type = a.type;
  std::memcpy(l.rinexName, a.rinexName, sizeof l.rinexName);
  model::SetFieldText(l.jsimName, jsimName);
  return l;
}

// A workspace with the vendor's configuration folder (the vendor_antenna.ini fixture and the
// table files it names), registry.reg naming the shared folder, Zelto.ini pointing at the
// build's programs folder (the real helper), and a working store filled by Open.
class ExportWorkspace {
 public:
  // sub (optional) puts the workspace root into a folder of that name inside the temporary one.
  explicit ExportWorkspace(bool bLegacy = false, const std::string& launcher = "",
                           const std::string& sub = "") {
    root = sub.empty() ? dir.Path().string() : dir.File(sub);
    state.m_ws.m_strRoot = root;
    fs::create_directories(ConfigDir());
    fs::create_directories(root + "/CommonData");
    fs::copy_file(Data("vendor_antenna.ini"), ConfigDir() + "/antenna.ini");
    for (const char* table : {"DEF0007.tbl", "NGS0007.tbl", "ka.bmp", "DEF10003.tbl", "abc.bmp"}) {
      testsupport::WriteFile(ConfigDir() + "/" + table, std::string("table ") + table + "\r\n");
    }
    testsupport::WriteFile(state.m_ws.RegistryPath(),
                           "Windows Registry Editor Version 5.00\r\n\r\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Korvane]\r\n\r\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"
                           "\"SharedFilesLocation\"=\"" +
                               RegText(root) + "/Vendor/Shared/\"\r\n");
    // What the helper checks is writable by its owner only, whatever the umask.
    chmod(root.c_str(), 0755);
    chmod(state.m_ws.RegistryPath().c_str(), 0644);
    HostSettings(bLegacy, launcher);
  }

  // text with the escapes of registry.reg values.
  static std::string RegText(const std::string& text) {
    std::string out;
    for (char ch : text) {
      if (ch == '\\' || ch == '"') out.push_back('\\');
      out.push_back(ch);
    }
    return out;
  }

  // Rewrites Zelto.ini; programsDir empty means the build's programs folder.
  void HostSettings(bool bLegacy, const std::string& launcher, std::string programsDir = "") {
    if (programsDir.empty()) programsDir = testsupport::ProgramsDir();
    testsupport::WriteFile(state.m_ws.HostSettingsPath(),
                           "[Host]\r\nLegacyOs=" + std::string(bLegacy ? "1" : "0") +
                               "\r\nElevationLauncher=" + launcher +
                               "\r\nProgramsDir=" + programsDir + "\r\n");
    chmod(state.m_ws.HostSettingsPath().c_str(), 0644);
  }

  // Writes the working store and opens the workspace as the main window does.
  void Open(const std::vector<model::AntennaRecord>& antennas,
            const std::vector<model::JsimLinkRecord>& links,
            const std::vector<model::JsimPcvRecord>& entries, bool bImported = true) {
    modeltest::StoreContent content;
    for (const auto& a : antennas) content.Add(model::kTypeAntenna, a);
    for (const auto& l : links) content.Add(model::kTypeLink, l);
    for (const auto& e : entries) content.Add(model::kTypeJsim, e);
    content.Add(model::kTypeVersion, modeltest::Version(1, "ANTENNA", "6.29"));
    content.Add(model::kTypeVersion, WorkedJsimSlot());
    if (bImported) content.Add(model::kTypeVersion, modeltest::Version(8, "PCVimport", "2"));
    modeltest::MakeStore(Working(), content);
    const platform::Result<> found = model::InitConfigPaths(state, mb);
    ASSERT_EQ(state.m_bVendorPresent, 1) << (found.ok() ? std::string() : found.message());
    const platform::Result<model::StoreLoad> loaded =
        model::LoadStore(state, model::StoreSource::Working);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
  }

  // The usual tables: an imported antenna with the worked example's entry (type 10003), a
  // vendor antenna (type 7) and one more (type 20001), in the order 10003, 7, 20001.
  void OpenUsual() {
    const model::AntennaRecord imported = MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
    model::AntennaRecord vendor = MakeAntenna(7, "KVNGA10", "old GA10", "Korvane");
    model::SetFieldText(vendor.charCode, "KA");
    const model::AntennaRecord other = MakeAntenna(20001, "XYZ-9", "XYZ-9");
    Open({imported, vendor, other}, {LinkOf(imported, "ABC-100")}, {WorkedEntry()});
  }

  std::string ConfigDir() const { return root + "/Vendor/Shared/Config"; }
  std::string Custom() const { return root + "/Vendor/Shared/CustomConfig"; }
  // The staging folder's name before each export made a fresh one; what was left there must
  // not go along.
  std::string Stage() const { return root + "/BinderTemp/CustomConfig"; }
  std::string BinderTemp() const { return root + "/BinderTemp"; }

  // A staging folder as the export makes it (BinderTemp and the folder private to the user),
  // holding files (name, content); returns its path.
  std::string MakeStage(const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& name = "CustomConfig.t3stAB") const {
    const std::string stage = BinderTemp() + "/" + name;
    fs::create_directories(stage);
    chmod(BinderTemp().c_str(), 0700);
    chmod(stage.c_str(), 0700);
    for (const auto& [file, content] : files) testsupport::WriteFile(stage + "/" + file, content);
    return stage;
  }
  std::string Working() const { return root + "/CommonData/GpsAntenna.mdb"; }

  // The names in folder, sorted; empty when it does not exist.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the store holds now, read back by a fresh load.
  model::AntCorrState Reloaded() const {
    model::AntCorrState s;
    s.m_ws = state.m_ws;
    static_cast<model::ConfigPaths&>(s) = state;  // the folders this workspace was opened with
    const platform::Result<model::StoreLoad> r = model::LoadStore(s, model::StoreSource::Working);
    EXPECT_TRUE(r.ok()) << r.message();
    return s;
  }

  // A shell script in the workspace, made executable; returns its path.
  std::string Script(const std::string& name, const std::string& body) const {
    const std::string path = root + "/" + name;
    testsupport::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }

  testsupport::TempDir dir;
  std::string root;
  model::AntCorrState state;
  host::ScriptedMessageBox mb;
  host::CRecordingProgress progress;
};

}  // namespace exporttest
