/*
 * Checks how ANTEX text becomes antennas and then installed entries, at three depths of trouble. A
 * damaged antenna costs only itself: the read succeeds, its neighbours stay and one warning tells
 * why. A file that is not ANTEX 1.x as a whole fails the read, with the cause in the result's
 * message. Sound data goes full circle in memory, from a record through the writer, the reader and
 * the conversion back to a record, and is compared number by number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "exportpcv/AntexWriter.h"
#include "importpcv/AntexImport.h"
#include "importpcv/AntexReader.h"
#include "model/FixedText.h"
#include "model/Records.h"
#include "support/FixturePaths.h"

namespace {

std::string Fixture(const char* name) { return testsupport::FixturePath("importpcv", name); }

// Keeps the order and any duplicates of the antennas, so comparing the result with a list also
// checks their sequence.
std::vector<std::string> Types(const importpcv::AntexFile& f) {
  std::vector<std::string> types;
  for (const importpcv::AntexAntenna& a : f.antennas) types.push_back(a.type);
  return types;
}

}  // namespace

// An antenna with a record that cannot be read is left out with a warning naming the line;
// the antennas around it are read.
TEST(AntexReader, UnreadableAntennaIsLeftOutWithItsLine) {
  struct Case {
    const char* file;
    std::vector<std::string> types;
    // Part of the expected warning, searched for as a substring, so a case may stop before the end
    // of the message.
    const char* warning;
  } cases[] = {
      {"antex_bad_offset.atx",
       {"AERAT2775_159   NONE", "AERAT2775_159   SPKE"},
       "line 27: NORTH / EAST / UP holds no three numbers; the antenna of line 20 "
       "(AERAT2775_150   NONE) is not read"},
      {"antex_short_noazi_row.atx",
       {"AERAT2775_159   NONE", "AERAT2775_159   SPKE"},
       "line 28: the NOAZI row does not hold 19 numbers of 8 columns"},
      // Means of such numbers over the azimuth rows would not be finite.
      {"antex_number_beyond_any_calibration.atx",
       {"AERAT2775_159   NONE", "AERAT2775_159   SPKE"},
       "line 28: the NOAZI row does not hold 19 numbers of 8 columns"},
      // The antenna without its END OF ANTENNA ends where the next one starts.
      {"antex_start_inside_antenna.atx",
       {"AERAT2775_159   NONE", "AERAT2775_159   SPKE"},
       "line 34: START OF ANTENNA before END OF ANTENNA; the antenna of line 20"},
      {"antex_no_end_of_antenna.atx",
       {"AERAT2775_159   NONE"},
       "line 33: the file ends inside the antenna of line 20 (AERAT2775_150   NONE), before its "
       "END OF ANTENNA; the antenna is not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const platform::Result<importpcv::AntexFile> f = importpcv::ReadAntexFile(Fixture(c.file));
    ASSERT_TRUE(f.ok()) << f.message();
    EXPECT_EQ(Types(*f), c.types);
    // Exactly one warning per damaged file. The ASSERT also guards the index on the next line, and
    // its failure ends the whole test, not just this case.
    ASSERT_EQ(f->warnings.size(), 1u);
    EXPECT_NE(f->warnings[0].text.find(c.warning), std::string::npos) << f->warnings[0].text;
  }
}

TEST(AntexReader, RefusesWhatIsNoAntexFile) {
  struct Case {
    const char* file;
    const char* cause;
  } cases[] = {
      {"antex_version_2.atx", "line 1: ANTEX version 2.0 is not read, only 1.x"},
      {"antex_no_end_of_header.atx", "not an ANTEX file: no END OF HEADER"},
      {"worked_example.001", "not an ANTEX file: line 1 is no ANTEX VERSION / SYST record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Fixture(c.file);
    const platform::Result<importpcv::AntexFile> f = importpcv::ReadAntexFile(path);
    ASSERT_FALSE(f.ok());
    // Compared whole, unlike the warnings above: the path as passed in, a colon and a blank, then
    // the cause.
    EXPECT_EQ(f.message(), path + ": " + c.cause);
  }
}

// What the writer gives, read by the reader and converted, is the entry again to the two
// decimals that the format holds.
TEST(AntexReader, WrittenEntriesReadBack) {
  model::JsimPcvRecord e = model::ZeroRecord<model::JsimPcvRecord>();
  model::SetFieldText(e.jsimName, "TRM59800.00     SCIS");
  model::SetFieldText(e.version, "20240401");
  e.number = 7;
  double l1[22];
  double l2[22];
  for (int k = 0; k < 22; ++k) {
    // Rounded to the two decimals the file can hold, so that the exact comparison at the end is
    // fair. For k = 2, 0.37 * 2 - 2.1 gives -136 hundredths, stored as -1.36, the same double that
    // reading "-1.36" gives. Both ramps change sign on the way, L1 from -2.10 up to 5.67 and L2
    // from 1.40 down to -3.43.
    l1[k] = std::round((0.37 * k - 2.1) * 100.0) / 100.0;
    l2[k] = std::round((-0.23 * k + 1.4) * 100.0) / 100.0;
  }
  // Replaces the ramp value at index 2 with a much larger one, different for L1 and L2, so that a
  // mix-up of the two frequencies shows here too.
  l1[2] = 66.12;
  l2[2] = 57.98;
  // Copies 22 doubles, 176 bytes, as raw bytes from the offset of l1 on; the record must hold the
  // numbers without gaps and in this order.
  std::memcpy(reinterpret_cast<char*>(&e) + offsetof(model::JsimPcvRecord, l1), l1, sizeof l1);
  std::memcpy(reinterpret_cast<char*>(&e) + offsetof(model::JsimPcvRecord, l2), l2, sizeof l2);

  const std::string text = exportpcv::AntexText({e}, model::VersionSlot{});
  const platform::Result<importpcv::AntexFile> f = importpcv::ReadAntexBytes("out.atx", text);
  ASSERT_TRUE(f.ok()) << f.message();
  EXPECT_TRUE(f->warnings.empty());
  const importpcv::AntexEntries back = importpcv::AntexToEntries(*f, {});
  ASSERT_EQ(back.entries.size(), 1u);
  // The streamed text is evaluated only when the check fails, and then warnings[0] exists.
  EXPECT_TRUE(back.warnings.empty()) << back.warnings[0].text;
  const model::JsimPcvRecord& r = back.entries[0];
  EXPECT_EQ(model::FieldText(r.jsimName), "TRM59800.00     SCIS");
  // The year has two digits in the file, so the century must come back on reading.
  EXPECT_EQ(model::FieldText(r.version), "20240401");  // 01-APR-24 in the file
  EXPECT_EQ(r.number, 7);
  double g1[22];
  double g2[22];
  std::memcpy(g1, reinterpret_cast<const char*>(&r) + offsetof(model::JsimPcvRecord, l1),
              sizeof g1);
  std::memcpy(g2, reinterpret_cast<const char*>(&r) + offsetof(model::JsimPcvRecord, l2),
              sizeof g2);
  for (int k = 0; k < 22; ++k) {
    EXPECT_EQ(g1[k], l1[k]) << "L1 number " << k;
    EXPECT_EQ(g2[k], l2[k]) << "L2 number " << k;
  }
}
