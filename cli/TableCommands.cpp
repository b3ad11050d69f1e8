// list, show, versions, restore: the antenna tables of the workspace.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"

namespace cli {

namespace {

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }
template <size_t N>
std::string Utf8(const char (&field)[N]) {
  return Utf8(model::FieldText(field));
}

// What each slot kind holds, for the versions listing.
const char* SlotLabel(int kind) {
  switch (kind) {
    case 1: return "antenna data";
    case 3: return "phase-characteristic data (JSIM_ANT.001)";
    case 4: return "antenna update data (Update.ini)";
    case 5: return "vendor receiver.ini";
    case 6: return "vendor antenna.ini";
    case 7: return "custom antenna.ini";
    case 8: return "PCV import mark";
    case 9: return "PCV export mark";
    default: return nullptr;
  }
}

void PrintAntenna(const model::AntennaRecord& a) {
  const auto line = [](const char* label, const std::string& value) {
    std::printf("%-22s %s\n", label, value.c_str());
  };
  line("type", std::to_string(a.type));
  line("RINEX name", Utf8(a.rinexName));
  line("detailed name", Utf8(a.detailName));
  line("product name", Utf8(a.name));
  line("section", Utf8(a.sectionName));
  line("DC name", Utf8(a.dcName));
  line("manufacturer", Utf8(a.manufacturer));
  line("class", Utf8(a.className));
  line("part number", Utf8(a.partNumber));
  line("character code", Utf8(a.charCode));
  line("DCID", std::to_string(a.dcId));
  line("default table", Utf8(a.defaultTable) + " " + Utf8(a.defaultTableVersion));
  line("NGS table", Utf8(a.ngsTable) + " " + Utf8(a.ngsTableVersion));
  line("IFE table", Utf8(a.ifeTable) + " " + Utf8(a.ifeTableVersion));
  line("PCV table", Utf8(a.pcvTable) + " " + Utf8(a.pcvVersion));
  line("PCV registered", std::to_string(a.pcvRegistered));
  line("frequencies", std::to_string(a.freq));
  line("graphics file", Utf8(a.graphicsFile));
  line("standard position", std::to_string(a.standardPosition));
  const int count = a.positionCount < 5 ? a.positionCount : 5;
  for (int i = 0; i < count; ++i) {
    const model::MeasurePosition p = a.positions[i];
    char buf[160];
    std::snprintf(buf, sizeof buf, "radius %.4f m, height %.4f m, slope %.4f m  %s", p.radius,
                  p.height, p.slope, Utf8(p.name).c_str());
    line(("position " + std::to_string(i)).c_str(), buf);
  }
}

}  // namespace

void AddTableCommands(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("list", "list the antennas: type, RINEX name, manufacturer, PCV version")
      ->callback([&ctx] {
        if (!ctx.OpenWorkspace()) return;
        for (const model::AntennaRecord& a : ctx.m_state.m_pAntennas) {
          std::printf("%6d\t%s\t%s\t%s\n", a.type, Utf8(a.rinexName).c_str(),
                      Utf8(a.manufacturer).c_str(), Utf8(a.pcvVersion).c_str());
        }
      });

  auto* show = app.add_subcommand("show", "show one antenna by its RINEX name");
  auto name = std::make_shared<std::string>();
  show->add_option("NAME", *name, "the antenna's RINEX name (compared on 20 characters)")
      ->required();
  show->callback([&ctx, name] {
    if (!ctx.OpenWorkspace()) return;
    std::string cp932;
    if (!platform::Utf8ToCp932(*name, &cp932)) {
      ctx.Fail("show: the name holds a character that antenna names cannot hold");
      return;
    }
    char key[25] = {};
    model::SetFieldText(key, cp932);
    const int i = ctx.m_state.FindAntenna(key);
    if (i < 0) {
      ctx.Fail("show: no antenna named \"" + *name + "\"");
      return;
    }
    PrintAntenna(ctx.m_state.m_pAntennas[static_cast<size_t>(i)]);
  });

  app.add_subcommand("versions", "list the installed data versions and marks")->callback([&ctx] {
    if (!ctx.OpenWorkspace()) return;
    for (int kind = 1; kind <= model::kSlotCount; ++kind) {
      const char* label = SlotLabel(kind);
      if (!label) continue;
      const model::VersionSlot& s = ctx.m_state.Slot(kind);
      std::string version = Utf8(s.version);
      if (kind == model::kSlotJsim && s.version[6] != 0) {
        version += " issued " + Utf8(model::FieldText(s.version + 6, 9));
      }
      std::printf("%d\t%-42s\t%s\t%s\n", kind, label, version.empty() ? "-" : version.c_str(),
                  Utf8(s.name).c_str());
    }
  });

  app.add_subcommand("restore", "reset the antenna data to the data as installed")
      ->callback([&ctx] {
        if (!ctx.OpenWorkspaceForRestore()) return;
        const model::OpResult r = model::RestoreStore(ctx.m_state);
        // Nothing left unsaved: the store was restored, even when the version file then failed.
        if (!r.ok && ctx.m_state.m_dwDirty != 0) {
          ctx.Fail("restore failed: " + r.message);
          return;
        }
        std::printf("restored %zu antennas from %s\n", ctx.m_state.m_pAntennas.size(),
                    model::PristineStorePath(ctx.m_state.m_ws).c_str());
        if (!r.ok) {
          ctx.Fail(r.message);
        } else if (!r.message.empty()) {
          // What became of a working store that could not be loaded, and where it was kept.
          std::printf("%s\n", r.message.c_str());
        }
      });
}

}  // namespace cli
