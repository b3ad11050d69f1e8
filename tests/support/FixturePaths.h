// Where the tests' fixture files lie in the source tree: each test folder's data/ folder, the
// shipped sample files in data/, and the files several folders share.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// The project's source root.
std::string SourceDir();

// tests/<folder>/data/<name>: a fixture of one test folder ("import", "export", ...); when the
// folder has none of that name, the one that several folders share in tests/support/data (the
// worked example of the phase-characteristic file is kept there once).
std::string FixturePath(std::string_view folder, std::string_view name);

// data/<name>: a sample file shipped with the program (JSIM_ANT.001, Update.ini, seed/...).
std::string SamplePath(std::string_view name);

// The folder of the programs the build made (antcorrcfg, AntCorrCfgAux, make_store).
std::string ProgramsDir();

}  // namespace testsupport
