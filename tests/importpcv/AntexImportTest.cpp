#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importpcv/AntexImport.h"
#include "importpcv/AntexReader.h"
#include "model/FixedText.h"

namespace {

importpcv::AntexAntenna Antenna(double dzen, std::vector<double> noazi,
                                std::vector<std::vector<double>> rows) {
  importpcv::AntexAntenna a;
  a.line = 5;
  a.type = "AERAT2775_150   NONE";
  a.zen1 = 0;
  a.zen2 = 90;
  a.dzen = dzen;
  a.dazi = rows.empty() ? 0 : 120;
  for (const char* code : {"G01", "G02"}) {
    importpcv::AntexFrequency f;
    f.code = code;
    f.noazi = noazi;
    for (size_t r = 0; r < rows.size(); ++r) {
      f.azimuths.push_back(120.0 * static_cast<double>(r));
      f.rows.push_back(rows[r]);
    }
    a.frequencies.push_back(f);
  }
  return a;
}

}  // namespace

// The conversion trusts no row to fit the grid: an antenna whose rows are shorter or longer
// than its zenith grid (as the reader once gave after a second ZEN1 / ZEN2 / DZEN) is refused,
// never read past a row.
TEST(AntexImport, RowsThatDoNotFitTheGridAreRefused) {
  const std::vector<double> ten(10, 0.5);
  const std::vector<double> nineteen(19, 0.5);
  struct Case {
    const char* name;
    importpcv::AntexAntenna antenna;
  } cases[] = {
      {"a NOAZI row shorter than the grid", Antenna(5, ten, {})},
      {"a NOAZI row longer than the grid", Antenna(10, nineteen, {})},
      {"azimuth rows shorter than the grid", Antenna(5, {}, {ten, ten, ten})},
      {"one azimuth row longer than the grid", Antenna(10, {}, {ten, nineteen, ten})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    importpcv::AntexFile file;
    file.antennas.push_back(c.antenna);
    const importpcv::AntexEntries out = importpcv::AntexToEntries(file, {});
    EXPECT_TRUE(out.entries.empty());
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0].text,
              "line 5: AERAT2775_150   NONE: a variation row does not fit the zenith grid; not "
              "imported");
  }
}

// The description holds 38 characters: the method and agency give way, so that the serial
// number of an individual calibration, what tells it from the type mean, is kept whole.
TEST(AntexImport, DescriptionKeepsTheSerialNumberWhole) {
  importpcv::AntexFile file;
  importpcv::AntexAntenna a = Antenna(5, std::vector<double>(19, 0.5), {});
  a.serial = "SN-00000000000000017";
  a.method = "COPIED FROM TRM4124";
  a.agency = "Institute of Geodesy";
  file.antennas.push_back(a);
  const importpcv::AntexEntries out = importpcv::AntexToEntries(file, {a.serial});
  ASSERT_EQ(out.entries.size(), 1u);
  EXPECT_EQ(model::FieldText(out.entries[0].description), "COPIED FROM T S/N SN-00000000000000017");
}
