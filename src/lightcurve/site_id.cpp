/*
 * Identifies a site from a light-curve file name, and maps an event name to its alias. cleansite
 * strips the path and rewrites short follow-up names to the long form. It then reads fixed
 * character positions of the name: telescope letter, survey letter, field, two-digit year, event
 * number and filter. A known telescope letter picks a row of standard_sites for the name,
 * aperture, position, plot symbol and colour. eventalias loads multiples.list into
 * state().aliaslist on first use, keeps it across calls, and looks a key up in either column.
 */
#include "lightcurve/site_id.h"

#include "lightcurve/column_reader.h"
#include "lightcurve/files.h"
#include "core/format.h"
#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "core/values.h"

namespace zolka {

namespace {

// Passed to loadlist as the entry limit and the width of an entry.
constexpr int maxalias = 3000;  // entries of the alias list
constexpr int aliaslen = 30;    // characters of an alias-list entry
constexpr const char* aliasfile = "multiples.list";

// Default position of an unknown site: latitude, longitude in degrees,
// elevation in metres, aperture in metres.
constexpr double glat_default = -30;
constexpr double glon_default = 0;
constexpr double elev_default = 100;
constexpr float diam_default = 1;

// A standard site. Coordinates are the program's single-precision constants;
// "keep" leaves the default in place.
constexpr float keep = -999;
// One row per telescope letter. glat, glon or elev equal to keep leave cleansite's defaults in
// place; diam, name, icon and colour always replace them.
struct StandardSite {
  char scope;          // observatory letter of the file name
  const char* name;    // standard site name
  float diam;          // aperture, metres
  float glat, glon;    // degrees
  float elev;          // metres
  char icon;           // plot symbol letter
  const char* colour;  // plot colour name
};

// find_site returns the first row whose scope matches. The icon need not equal the scope letter:
// the row for 'o' plots as 'p'.
constexpr StandardSite standard_sites[] = {
    {'O', "OGLE", 1.3f, keep, keep, keep, 'O', "black"},
    {'K', "MOA", 1.8f, keep, keep, keep, 'K', "maroon"},
    {'H', "FTN", 2.0f, 20.706659f, -156.240005f, 3054, 'H', "cyan"},
    {'I', "FTS", 2.0f, -31.273331f, 149.061661f, 1149, 'I', "darkgreen"},
    {'J', "LT", 2.0f, 28.760000f, -17.881660f, 2326, 'J', "turquoise"},
    {'Z', "LaSilla", 1.54f, -29.254299f, 289.265411f, 2335, 'Z', "orange"},
    {'A', "SAAO", 1.0f, -32.379444f, 20.810694f, 1798, 'A', "green"},
    {'U', "UTas", 1.0f, keep, keep, keep, 'U', "magenta"},
    {'W', "Perth", 0.6f, keep, keep, keep, 'W', "navy"},
    {'F', "Boyden", 1.5f, keep, keep, keep, 'F', "skin"},
    {'R', "LNA/OPD", 0.6f, keep, keep, keep, 'R', "grey"},
    {'P', "MonetN", 1.2f, keep, keep, keep, 'P', "purple"},
    {'Q', "MonetS", 1.2f, keep, keep, keep, 'Q', "darkred"},
    {'y', "Yale", 1.0f, keep, keep, keep, 'y', "olive"},
    {'C', "CTIO", 1.3f, -30.016666f, -70.226669f, 2200, 'C', "blue"},
    {'c', "CTIO", 1.3f, -30.016666f, -70.226669f, 2200, 'c', "blue"},
    {'z', "Hereford-AZ", 0.35f, 31.059999f, -110.058334f, keep, 'z', "teal"},
    {'l', "Lemmon", 1.0f, 32.252777f, -110.261108f, keep, 'l', "dark sea green"},
    {'m', "MDM", 2.4f, 31.079166f, -111.559998f, keep, 'm', "cyan"},
    {'o', "P60", 1.5f, 33.151669f, -116.510002f, keep, 'p', "orange"},
    {'r', "RegentLane", 0.0f, -38.267223f, 117.426941f, keep, 'r', "lightblue"},
    {'d', "Possum", 0.28f, -38.267223f, 177.426941f, keep, 'd', "amber"},
    {'a', "Auckland", 0.4f, -36.330002f, 174.472778f, keep, 'a', "darkgreen"},
    {'h', "HuntersHill", 0.35f, -35.112499f, 149.059998f, keep, 'h', "skin"},
    {'t', "Tahiti", 0.28f, -17.036667f, -149.145828f, keep, 't', "slate grey"},
    {'f', "FarmCove", 0.35f, 36.544724f, 174.544724f, keep, 'f', "blue"},
    {'k', "Kumeu", 0.35f, -36.306667f, 174.249725f, keep, 'k', "navy"},
    {'v', "VintageLane", 0.4f, -41.241665f, 149.145828f, keep, 'v', "purple"},
    {'p', "PerthCBA", 0.25f, keep, keep, keep, 'p', "magenta"},
    {'b', "Bronberg", 0.35f, -25.480000f, 28.129999f, keep, 'b', "turquoise"},
    {'w', "Wise", 1.0f, 30.486111f, 34.549999f, keep, 'w', "darkred"},
    {'i', "WiseSITe", 1.0f, 30.486111f, 34.549999f, keep, 'i', "darkred"},
    {'x', "CampoCatino", 0.5f, -22.158333f, -68.136108f, keep, 'x', "grey"},
};

// Returns nullptr for a letter not in the table; cleansite then returns early, keeping the
// file-name site and the default position.
const StandardSite* find_site(char scope) {
  for (const StandardSite& st : standard_sites)
    if (st.scope == scope) return &st;
  return nullptr;
}

// Characters i .. j (1-based, inclusive) of s, as far as s reaches.
std::string chars(std::string_view s, int i, int j) {
  // Example: chars("OB08123", 3, 7) is "08123". A range that starts past the end, or has j < i,
  // comes back empty.
  if (i < 1) i = 1;
  if (j > static_cast<int>(s.size())) j = static_cast<int>(s.size());
  if (j < i) return {};
  return std::string(s.substr(i - 1, j - i + 1));
}

// Reads an integer field the way a fixed-width integer edit does: blanks are
// ignored and an all-blank field is 0; anything else must be an integer.
bool read_int_field(std::string_view text, int& v) {
  // Blanks inside the field are dropped too, so " 1 2" reads as 12.
  std::string digits;
  for (const char c : text)
    if (c != ' ') digits += c;
  if (digits.empty()) {
    v = 0;
    return true;
  }
  return parse_int(digits, v);
}

// Position (1-based) of the first "." in s; 0 when there is none.
int first_dot(std::string_view s) {
  const std::size_t p = s.find('.');
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// The extension of s from its first "." on; "" when there is none.
std::string extension(std::string_view s) {
  // The dot is kept: "OB08123.dat" gives ".dat".
  const int d = first_dot(s);
  return d == 0 ? std::string() : std::string(trimmed(s.substr(d - 1)));
}

bool starts_survey(std::string_view s, const char* upper, const char* lower) {
  return s.substr(0, 2) == upper || s.substr(0, 2) == lower;
}

// Short names of follow-up files: OB08123.dat (7 characters) becomes
// OOB08123I.dat, KB-2008-123 becomes KKB08123I. Prints the names.
void repair_short_name(std::string& name) {
  // First form: a dot at position 8, or 7 characters in all, as in OB08123.dat, whose characters 3
  // .. 7 are "08123". A name of this form with another prefix is printed unchanged.
  const int n = len1(name);
  const int dot = first_dot(name);
  if (dot == 8 || n == 7) {
    say("Original name: ", name);
    const std::string ext = dot > 0 ? extension(name) : std::string();
    if (starts_survey(name, "KB", "kb"))
      name = "KKB" + chars(name, 3, 7) + "I" + ext;
    else if (starts_survey(name, "OB", "ob"))
      name = "OOB" + chars(name, 3, 7) + "I" + ext;
    say("Fudged name: ", name);
  }
  // Tested on the name as the first step left it; a rewritten name is longer and does not match
  // here. For KB-2008-123, characters 6 .. 7 are "08" and 9 .. 11 are "123".
  const int n2 = len1(name);
  const int dot2 = first_dot(name);
  if ((dot2 == 12 || n2 == 11) && chars(name, 3, 3) == "-" && chars(name, 8, 8) == "-") {
    say("Original name: ", name);
    const std::string ext = dot2 > 0 ? extension(name) : std::string();
    if (starts_survey(name, "KB", "kb"))
      name = "KKB" + chars(name, 6, 7) + chars(name, 9, 11) + "I" + ext;
    else if (starts_survey(name, "OB", "ob"))
      name = "OOB" + chars(name, 6, 7) + chars(name, 9, 11) + "I" + ext;
    say("Fudged name: ", name);
  }
}

}  // namespace

void cleansite(std::string_view file, std::string& event, char& icon, std::string& colour,
               std::string& site, double& glat, double& glon, double& elev, float& diam) {
  // Every output is reset first. A name that fails to parse therefore keeps no event, icon or
  // colour, the default position and a 1 m aperture.
  event.clear();
  icon = ' ';
  colour.clear();
  site = std::string(trimmed(file));
  glat = glat_default;
  glon = glon_default;
  elev = elev_default;
  diam = diam_default;

  // l is the 1-based position where the name starts after its path.
  const int l = index_nopath(file);
  say("File:", file);
  say("index_nopath", l);
  if (l >= 2) {
    say("Path:", file.substr(0, l - 1));
    say("File:", file.substr(l - 1));
  }
  std::string name(trimmed(file.substr(l - 1)));
  site = name;

  repair_short_name(name);
  name = std::string(firstword(name));
  // Only the first word is kept. A trailing ".dat" is dropped so that the filter is read from what
  // follows the number.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".dat") == 0)
    name.resize(name.size() - 4);
  site = name;

  std::string filter = "??";
  char letter = '?';
  std::string year = "??";
  std::string number = "??";
  char scope = ' ', survey = ' ', field = ' ';

  // Only names longer than 8 characters are parsed; OOB08123I has 9.
  if (static_cast<int>(name.size()) > 8) {
    scope = name[0];
    survey = name[1];
    field = name[2];
    year = chars(name, 4, 5);
    if (year == "2K") year = "00";
    int iyear = 0;
    if (!read_int_field(year, iyear) || iyear < 0) return;

    int inum = 0;
    // Years below 11 carry a three-digit number (characters 6 .. 8, filter from 9); later years
    // carry four digits (6 .. 9, filter from 10). Example: OOB08123I gives year 8, number 123 and
    // filter "I".
    if (iyear < 11) {
      number = chars(name, 6, 8);
      if (!read_int_field(number, inum) || inum < 0 || inum > 999) return;
      filter = chars(name, 9, static_cast<int>(name.size()));
    } else {
      number = chars(name, 6, 9);
      if (!read_int_field(number, inum) || inum < 0 || inum > 9999) return;
      filter = chars(name, 10, static_cast<int>(name.size()));
    }
    // Blank when nothing follows the number.
    letter = filter.empty() ? ' ' : filter[0];

    // The Faulkes and Liverpool files spell the filter out; a later match wins.
    if (scope == 'H' || scope == 'I' || scope == 'J') {
      const std::pair<const char*, char> spelled[] = {{"Bess-R", 'R'}, {"Bess-V", 'V'},
                                                      {"Bess-I", 'I'}, {"SDSS-R", 'R'},
                                                      {"SDSS-V", 'V'}, {"SDSS-I", 'I'}};
      for (const auto& [text, f] : spelled)
        if (filter.find(text) != std::string::npos) letter = f;
    }

    if (survey == 'O' || survey == 'K') {
      // For OOB08123I this is "OB-08-" followed by 123 as fmt_i gives it at width 3. That makes
      // the 9-character shape that eventalias accepts.
      event = std::string(1, survey) + "B-" + year + "-" +
              fmt_i(inum, iyear < 11 ? 3 : 4, iyear < 11 ? 3 : 4);
      // An unknown telescope letter returns here with the event set, but the site stays the bare
      // name with no filter suffix.
      const StandardSite* st = find_site(scope);
      if (!st) return;
      site = st->name;
      diam = st->diam;
      if (st->glat != keep) glat = st->glat;
      if (st->glon != keep) glon = st->glon;
      if (st->elev != keep) elev = st->elev;
      icon = st->icon;
      colour = st->colour;
    }
    if (letter != 'I') site += std::string(":") + letter;
  }

  diag("** cleansite(", file, ") **");
  say("Survey: ", survey, " Field: ", field, " Year: ", year, " Event: ", number);
  say("Event name: ", event);
  say("Standard site: ", site, " Scope ", scope, " Filter: ", letter, " ", filter);
}

void eventalias(std::string_view event, std::string& alias) {
  std::vector<std::string>& list = state().aliaslist;
  // Loaded on a call that finds the list empty. If the file gives no entries, every later call
  // tries again and returns an empty alias.
  if (list.empty()) {
    int n = maxalias;
    loadlist(std::string("@") + aliasfile, n, list, aliaslen);
    say("File ", aliasfile, " entries", n);
    for (int i = 1; i <= n; ++i) say(i, " ", list[i - 1]);
  }
  alias.clear();
  if (list.empty()) return;

  diag("** eventalias( ", event, " ) ***", static_cast<int>(list.size()));
  const std::string word(firstword(event));
  // Only the forms OB08123 (7 characters) and OB-08-123 (9 characters) are looked up. Both become
  // the key OB08123.
  if (word.size() != 7 && word.size() != 9) return;
  const std::string code = upcase(word.substr(0, 2));
  if (code != "OB" && code != "KB") {
    diag("** UNKNOWN SURVEY ", code, "  :((((((.");
    return;
  }
  // OB08123 as it stands; OB-08-123 without its dashes.
  const std::string key =
      upcase(word.size() == 7 ? word : code + chars(word, 4, 5) + chars(word, 7, 9));
  say("Event: ", word, " ", key);
  for (const std::string& entry : list) {
    // i1 .. i2 bound the entry's first word; i1 == 0 marks a blank entry. The upper-cased key is
    // compared exactly with the words as stored, so lower-case entries never match. The first
    // entry that gives a non-empty alias ends the search.
    int i1 = 0, i2 = 0;
    word1(entry, i1, i2);
    if (i1 == 0) continue;
    const std::string first = entry.substr(i1 - 1, i2 - i1 + 1);
    const std::string second(firstword(std::string_view(entry).substr(i2)));
    if (key == first)
      alias = second;
    else if (key == second)
      alias = first;
    if (!alias.empty()) break;
  }
  say("Alias: ", alias);
}

}  // namespace zolka
