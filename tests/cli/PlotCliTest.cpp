// plot through the real program: the picture of an antenna's phase-centre variation written as
// a PNG of the asked size by the drawing step, without any display; the antennas it cannot draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

using testsupport::CliRun;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The width and height of a PNG file, or 0, 0 when it is none.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  const std::string bytes = testsupport::ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  return {BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
}

// No display at all, and one named that no server serves: the drawing runs offscreen either way.
// No platform is named for Qt either (an empty value counts as none).
const testsupport::CliOptions kNoDisplay{{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}};
const testsupport::CliOptions kDeadDisplay{{"DISPLAY=:97", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}};

struct PlotWorkspace : testsupport::ProgramWorkspace {
  testsupport::TempDir out;
  CliRun Run(std::vector<std::string> args, const testsupport::CliOptions& opt = kNoDisplay) const {
    args.insert(args.end(), {"--root", root});
    return testsupport::RunCli(args, opt);
  }
  void ImportSample() const {
    const CliRun r = Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }
};

}  // namespace

TEST(PlotCli, WritesAPngOfTheAskedSize) {
  PlotWorkspace w;
  w.ImportSample();
  const struct {
    const char* name;
    std::vector<std::string> size;  // the size options
    testsupport::CliOptions opt;
    uint32_t width, height;
  } cases[] = {{"DefaultSize", {}, kNoDisplay, 800, 600},
               {"GivenSize", {"--width", "320", "--height", "200"}, kNoDisplay, 320, 200},
               {"DeadDisplay", {}, kDeadDisplay, 800, 600}};
  for (const auto& c : cases) {
    const std::string png = w.out.File(std::string(c.name) + ".png");
    std::vector<std::string> args = {"plot", "LEIAX1202GG", "--png", png};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const CliRun r = w.Run(args, c.opt);
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << Describe(r);
    EXPECT_NE(r.out.find(png), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(PngSize(png), std::make_pair(c.width, c.height)) << c.name;
  }
}

TEST(PlotCli, RefusesWhatItCannotDraw) {
  PlotWorkspace w;  // the demo's antennas carry no imported entry yet
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* said;
  } cases[] = {
      {"NoEntry", {"plot", "LEIAX1202GG"}, 1, "has no PCV entry"},
      {"NoSuchAntenna", {"plot", "NOSUCH"}, 1, "no antenna named \"NOSUCH\""},
      {"NoPngGiven", {"plot", "LEIAX1202GG"}, 2, "--png"},
      {"WidthOutOfRange", {"plot", "LEIAX1202GG", "--width", "0"}, 2, "--width"},
  };
  for (const auto& c : cases) {
    const std::string png = w.out.File(std::string(c.name) + ".png");
    std::vector<std::string> args = c.args;
    if (std::string(c.name) != "NoPngGiven") args.insert(args.end(), {"--png", png});
    const CliRun r = w.Run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << Describe(r);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_FALSE(std::filesystem::exists(png)) << c.name;
  }
}

// The drawing step cannot write its file: it says which and why, and nothing is left behind.
TEST(PlotCli, AFileThatCannotBeWrittenIsReported) {
  PlotWorkspace w;
  w.ImportSample();
  const std::string png = w.out.File("missing/folder/out.png");
  const CliRun r = w.Run({"plot", "LEIAX1202GG", "--png", png});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find(png), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(png));
}
