// Fuzzes the list reader and the site and event names: the bytes are a list
// file (@name), and every entry read from it is decoded as a data file name
// and looked up in the alias list (a few pairs of names, so that the lookup
// compares).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/state.h"
#include "fuzz_support.h"
#include "lightcurve/column_reader.h"
#include "lightcurve/files.h"
#include "lightcurve/site_id.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool init = [] {
    zolka::fuzz::quiet_console();
    zolka::state().aliaslist = {"OB08123 KB08045", "KB09456  OB09999", "OB-08-123", "x"};
    return true;
  }();
  (void)init;
  const std::string list = zolka::fuzz::input_file(data, size, "night.lis");
  int count = 50;
  std::vector<std::string> names;
  zolka::loadlist("@" + list, count, names);
  if (count < 0 || count > 50 || static_cast<std::size_t>(count) != names.size()) std::abort();
  // The bytes themselves as one name as well, as a reply to "New file: " is.
  names.emplace_back(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : names) {
    std::string event, colour, site, alias;
    char icon = ' ';
    double glat = 0, glon = 0, elev = 0;
    float diam = 0;
    zolka::cleansite(name, event, icon, colour, site, glat, glon, elev, diam);
    zolka::eventalias(event, alias);
    (void)zolka::fullpath(name);
    (void)zolka::index_nopath(name);
  }
  return 0;
}
