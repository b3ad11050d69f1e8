/*
 * Checks how text is fitted into fixed-width record fields and how LinkAntennas joins the tables
 * of AntennaTables by name. Each test fills the public vectors with small records, runs one call
 * and reads the changed records and the dirty flags back. Names count only up to 20 bytes, and
 * that width decides which records belong together.
 */
#include <gtest/gtest.h>

#include "model/AntennaTables.h"
#include "model/FixedText.h"
#include "support/Records.h"

using namespace model;
using testsupport::Antenna;
using testsupport::Entry;
using testsupport::Link;

TEST(FixedText, CutsToFieldWidthKeepingLastByteZero) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"short", "1.2", "1.2"},
      {"exactly 12", "123456789012", "123456789012"},
      {"vendor version of 20", "12345678901234567890", "123456789012"},
  };
  for (const Case& c : cases) {
    AntennaRecord a = ZeroRecord<AntennaRecord>();
    // The filler makes the terminating zero visible: without it "1.2" would read back followed by
    // x's, and byte 12 would still be 'x'.
    std::memset(a.defaultTableVersion, 'x', sizeof a.defaultTableVersion);
    SetFieldText(a.defaultTableVersion, c.text);
    EXPECT_EQ(FieldText(a.defaultTableVersion), c.expected) << c.name;
    EXPECT_EQ(a.defaultTableVersion[12], 0) << c.name;
    EXPECT_EQ(a.ngsTable[0], 0) << c.name << ": wrote past the field";
  }
}

TEST(FixedText, RawLinkNameFillsAllTwentyBytes) {
  JsimLinkRecord l = ZeroRecord<JsimLinkRecord>();
  SetRawField(l.rinexName, sizeof l.rinexName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // The field is filled to its last byte with no closing zero, so the length must be given;
  // reading it as a C string would run on.
  EXPECT_EQ(std::string(l.rinexName, 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(l.reserved22[0], 0);
}

TEST(AntennaTables, NamesDifferingAfterTwentyBytesAreTheSameAntenna) {
  AntennaTables t;
  // The names are equal through NONE, which ends at byte 20; A and B are the 21st characters. Both
  // antennas match the probe, and the lower index wins.
  t.antennas = {Antenna(1, "TRM41249.00     NONEA"), Antenna(2, "TRM41249.00     NONEB")};
  const AntennaRecord probe = Antenna(9, "TRM41249.00     NONEZZZ");
  EXPECT_EQ(t.FindAntenna(probe.rinexName), 0);
  const AntennaRecord other = Antenna(9, "TRM41249.00     NON");
  EXPECT_EQ(t.FindAntenna(other.rinexName), -1) << "shorter name has a zero where others have E";
}

TEST(AntennaTables, LinkGivesTypeNameAndDescriptionAndMarksDirty) {
  AntennaTables t;
  t.antennas = {Antenna(7, "AOAD/M_T        NONE"), Antenna(10003, "JAV_RINGANT_G3T NONE")};
  t.links = {Link(0, "JAV_RINGANT_G3T NONE"), Link(0, "UNKNOWN")};
  // Two entries carry the linked name; the later one, "ring antenna", supplies the description.
  t.jsimRecords = {Entry(1, "JAV_RINGANT_G3T NONE", "first"), Entry(2, "OTHER", "other"),
                   Entry(3, "JAV_RINGANT_G3T NONE", "ring antenna")};
  t.LinkAntennas();

  const JsimLinkRecord& l = t.links[0];
  EXPECT_EQ(static_cast<int>(l.type), 10003) << "a link of type 0 takes the antenna's type";
  EXPECT_EQ(std::string(l.rinexName, 20), std::string(t.antennas[1].rinexName, 20));
  EXPECT_EQ(static_cast<uint32_t>(t.antennas[1].linked), 1u);
  EXPECT_EQ(static_cast<int>(t.antennas[1].pcvRegistered), 1);
  EXPECT_EQ(FieldText(t.antennas[1].detailName), "ring antenna");
  EXPECT_EQ(static_cast<uint32_t>(t.antennas[0].linked), 0u)
      << "an antenna without a link stays as it was";
  EXPECT_EQ(static_cast<int>(t.links[1].type), 0);
  // Exact equality also proves that no other dirty flag was raised.
  EXPECT_EQ(t.dirty, kDirtyAntennas | kDirtyLinks);
}

TEST(AntennaTables, LinkAllUsesFirstLinkOfAName) {
  AntennaTables t;
  t.antennas = {Antenna(5, "LEIAX1202GG     NONE")};
  // With two links of one name, only the first takes type 5; the second keeps its 0.
  t.links = {Link(0, "LEIAX1202GG     NONE"), Link(0, "LEIAX1202GG     NONE")};
  t.LinkAntennas();
  EXPECT_EQ(static_cast<int>(t.links[0].type), 5);
  EXPECT_EQ(static_cast<int>(t.links[1].type), 0);
}

TEST(AntennaTables, NoLinksLeaveFlagsClear) {
  AntennaTables t;
  t.antennas = {Antenna(5, "A")};
  t.LinkAntennas();
  EXPECT_EQ(t.dirty, 0u);
}
