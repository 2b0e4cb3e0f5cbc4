/*
 * Reads a CIF file into the one shared CIFRecord by searching its text for data names, not by
 * parsing the grammar. Reader::run takes the single values, the cell and the space group name; a
 * file without a usable name goes on to fallback, which derives the group from the operators and
 * reads the atom loops. If no x coordinate turns up there, readCIF has the file cleaned on disk
 * and reads it once more. Positions found in the capitals copy upper_ are used in text_, so the
 * two must match byte for byte.
 */
#include "files/cif_reader.h"

#include <cmath>
#include <functional>

#include "files/cif_cleaner.h"
#include "files/cif_text.h"
#include "files/space_group.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mCIF {

CIFRecord& cifRecord() {
    // One record for the whole program, made at the first call. The next read overwrites it, so
    // values that must outlast that read have to be copied.
    static CIFRecord r;
    return r;
}

namespace {

using namespace text;

// A step of the read: whatever fails inside is skipped.
void step(const std::function<void()>& f) {
    try {
        // Nothing is rolled back: what f stored before it threw stays in the record.
        f();
    } catch (const HabError&) {
    } catch (const std::exception&) {
    }
}

// NeedsCleaning comes from the first pass alone and asks readCIF to clean the file and start
// again.
enum class Pass { Success, Failure, NeedsCleaning };

// One pass over one file. An object serves for a single run, since counter_, xCount_ and the
// letters start from their initial values and reset does not touch them.
class Reader {
  public:
    Reader(CIFRecord& r, const std::string& path, bool secondPass)
        : r_(r), path_(path), secondPass_(secondPass) {}

    Pass run() {
        // Comes before the file is opened, so that a failed read does not leave the previous
        // file's atoms and texts in the record.
        reset();
        try {
            prepareText();
        } catch (const HabError& e) {
            // Missing, unreadable or too large: the reason is what the user is told.
            r_.status = e.description;
            return Pass::Failure;
        }
        // Looked up in the file's own spelling, not in capitals. Without this name the pass ends
        // before any value is read, with just the status set.
        if (!contains(text_, "_atom_site_fract_x")) {
            r_.status = "No Atoms";
            return Pass::Failure;
        }
        readSingleNames();
        readCell();
        readSpaceGroupName();
        readSymmetryNames();
        // The cell always adds six, because readCell replaces zeros by defaults, so the seventh
        // point is a non-empty space group name. Such a file ends here: the atom loops, the
        // reference and finalCorrections belong to the fallback and do not run for it.
        if (counter_ >= 7) {
            r_.pointGroup = pointGroupOfFile();
            return Pass::Success;
        }
        Pass result = fallback();
        // Waits for the fallback, which may have supplied the space group name that
        // pointGroupOfFile tries last.
        if (result == Pass::Success) r_.pointGroup = pointGroupOfFile();
        return result;
    }

  private:
    void reset() {
        r_.title.clear();
        r_.atomCount = 0;
        r_.formula.clear();
        r_.reference.clear();
        r_.spaceGroup.clear();
        r_.spaceGroupNumber = 0;
        r_.cellLengthGiven = false;
        r_.formulaUnits = 1;
        // The atom arrays get their full size here, so the loops below can store by index as long
        // as it stays under kMaxAtoms.
        r_.element.assign(kMaxAtoms, {});
        r_.label.assign(kMaxAtoms, {});
        r_.occupancy.assign(kMaxAtoms, 0.f);
        r_.multiplicity.assign(kMaxAtoms, 0);
        r_.x.assign(kMaxAtoms, 0.f);
        r_.y.assign(kMaxAtoms, 0.f);
        r_.z.assign(kMaxAtoms, 0.f);
        r_.displacement.assign(kMaxAtoms, {});
        r_.status.clear();
        r_.creator.clear();
        r_.density = 0;
        r_.referenceCode.clear();
        r_.symmetryCode = 0;
        r_.pointGroup = 0;
    }

    void prepareText() {
        text_ = fileText(path_);
        size_t crlf = text_.find("\r\n");
        // Later steps look for CR LF, as the operator list and the joining of lines in fallback
        // do. A text with no CR LF among its first 255 characters is taken to end its lines with
        // LF alone and gets a CR before each.
        if (crlf == npos || crlf >= 255) replaceAll(text_, "\n", "\r\n");
        // Keeps the search for "_atom_site_label" in readAtomLoop from stopping at a longer name
        // that begins with it. It has to come before upper_ is made, or the positions would
        // differ.
        removeAll(text_, "_atom_site_label_");
        upper_ = upper(text_);
        if (contains(upper_, "_ATOM_SITE_ANISO_B_12")) anisoLetter_ = "B";
        // Tested second, so U wins when a file has both kinds. A letter set here also keeps
        // readAtomLoop from taking one from the type column.
        if (contains(upper_, "_ATOM_SITE_ANISO_U_12")) anisoLetter_ = "U";
    }

    // The text after the first occurrence of name (searched in capitals), trimmed; limit
    // characters of it at most.
    bool findRest(std::string_view name, std::string_view& rest, size_t limit = npos) const {
        // A plain substring search: a name is also found inside a longer one. The view handed back
        // points into text_ and is void once text_ changes.
        size_t p = upper_.find(name);
        if (p == npos) return false;
        rest = conv::trimView(std::string_view(text_).substr(p + name.size(), limit));
        return true;
    }

    // Leaves value untouched when the name is missing. The cut moves a local view, so text_ is not
    // used up and names can be asked for in any order.
    bool valueOf(std::string_view name, std::string& value) const {
        std::string_view rest;
        if (!findRest(name, rest)) return false;
        value = takeValue(rest);
        return true;
    }

    void readSingleNames() {
        step([&] {
            std::string v;
            if (!valueOf("_AUDIT_CREATION_METHOD", v)) return;
            // The line end kept on the value is no method either.
            removeChars(v, "?\r\n");
            if (!v.empty()) r_.creator = "CIF created by " + v;
        });
        step([&] {
            std::string v;
            // The 1 set by reset stays when the name is missing or the conversion throws.
            if (valueOf("_CELL_FORMULA_UNITS_Z", v)) r_.formulaUnits = conv::cint(cifNumber(v));
        });
        step([&] { readFormula(); });
        step([&] {
            std::string v;
            if (valueOf("_EXPTL_CRYSTAL_DENSITY_DIFFRN", v)) r_.density = cifNumber(v);
        });
        step([&] { readTitle(); });
    }

    void readFormula() {
        const char* names[3] = {"_CHEMICAL_FORMULA_SUM", "_CHEMICAL_FORMULA_IUPAC",
                                "_CHEMICAL_FORMULA_MOIETY"};
        std::string candidate;
        // The sources are tried in this order and the first usable one wins.
        for (int i = 0; i < 3; ++i) {
            candidate.clear();
            std::string_view rest;
            if (findRest(names[i], rest)) {
                // A quoted formula is the text between its quotes. Only a quote that opens
                // the value counts: one further down belongs to another data name.
                std::string_view lead = rest;
                // Steps over line breaks between the name and its value, so that a formula on the
                // next line is still known by its quote: CR LF 'C2 H6' is reduced to 'C2 H6' and
                // yields C2 H6.
                while (!lead.empty() && !printable(static_cast<unsigned char>(lead[0])) &&
                       lead.size() >= 3)
                    lead = conv::trimView(lead.substr(1));
                if (!lead.empty() && lead[0] == '\'') {
                    lead.remove_prefix(1);
                    size_t q = lead.find('\'');
                    if (q != npos) candidate = std::string(lead.substr(0, q));
                } else {
                    candidate = takeValue(rest);
                }
            }
            // A candidate that begins with "_" is the next data name, picked up because this one
            // has no value, so the next source is tried.
            if (startsWith(candidate, "_") && i < 2) continue;
            if (!candidate.empty()) break;
        }
        if (!candidate.empty()) r_.formula = candidate;
        // A question mark is how CIF writes an unknown value; a formula of nothing else ends up
        // empty.
        removeChars(r_.formula, "?");
    }

    void readTitle() {
        std::string working;
        std::string_view rest;
        if (findRest("_CHEMICAL_NAME_MINERAL", rest)) working = takeValue(rest);
        // A common name replaces the mineral name, while the systematic name below is added after
        // a comma: "Quartz" and "silicon dioxide" give "Quartz, silicon dioxide".
        if (findRest("_CHEMICAL_NAME_COMMON", rest)) {
            std::string s(rest);
            cleanValueText(s);
            working = upToNextName(s);
        }
        if (findRest("_CHEMICAL_NAME_SYSTEMATIC", rest)) {
            std::string s(rest);
            cleanValueText(s);
            working += ", " + upToNextName(s);
        }
        // Template phrases standing where a name was never entered; they go before the title is
        // stored.
        removeAll(working, "Insert the chemical name here.");
        removeAll(working, "IUPAC name, in full");
        removeAll(working, "#");
        r_.title = conv::trim(working);
        cleanTitleText(r_.title);
    }

    void readCell() {
        const char* names[6] = {"_CELL_LENGTH_A",    "_CELL_LENGTH_B",   "_CELL_LENGTH_C",
                                "_CELL_ANGLE_ALPHA", "_CELL_ANGLE_BETA", "_CELL_ANGLE_GAMMA"};
        auto& c = r_.cell;
        for (int i = 0; i < 6; ++i) {
            float v = 0;
            std::string value;
            if (valueOf(names[i], value)) v = cifNumber(value);
            // Noted before the default is filled in, since afterwards a given length of 10 could
            // not be told from the stand-by 10.
            if (i == 0) r_.cellLengthGiven = v != 0;
            if (v == 0) {
                // The defaults lean on entries already set, so the order a, b, c, alpha, beta,
                // gamma matters. A file that gives just a = 5.43 ends with 5.43, 5.43, 5.43, 90,
                // 90, 90.
                switch (i) {
                    case 0:
                        v = 10;
                        break;
                    case 1:
                    case 2:
                        v = c[0];
                        break;
                    case 3:
                        v = 90;
                        break;
                    default:
                        v = c[3];
                        break;
                }
            }
            c[i] = v;
            if (c[i] != 0) ++counter_;
        }
        c[6] = 0;
        std::string value;
        if (valueOf("_CELL_VOLUME", value)) c[6] = cifNumber(value);
        // A missing or zero volume is computed, which has to wait until the six values above are
        // in place.
        if (c[6] == 0) computeCellVolume();
    }

    // Newer files name the group only by the later data names of the symmetry dictionary:
    // the Hermann-Mauguin symbol as "_space_group_name_H-M_alt", or the Hall symbol.
    std::string_view spaceGroupDataName() const {
        // The order is the preference: Hermann-Mauguin names before Hall names. The views refer to
        // string literals, so the result stays valid after the return.
        for (std::string_view name : {"SYMMETRY_SPACE_GROUP_NAME_H-M", "_SPACE_GROUP_NAME_H-M_ALT",
                                      "_SYMMETRY_SPACE_GROUP_NAME_HALL", "_SPACE_GROUP_NAME_HALL"})
            if (contains(upper_, name)) return name;
        return {};
    }

    void readSpaceGroupName() {
        step([&] {
            const std::string_view name = spaceGroupDataName();
            std::string_view rest;
            if (name.empty() || !findRest(name, rest, 50)) return;
            std::string& sg = r_.spaceGroup;
            sg = takeValue(rest);
            // One letter means the cut stopped at the first blank of a quoted symbol. The
            // remainder up to the closing quote is put back: "P" with "21/c'" still to come gives
            // "P21/c". The limit of 50 characters above bounds the search for that quote.
            if (sg.size() == 1) {
                size_t q = rest.find('\'');
                if (q != npos) sg += std::string(rest.substr(0, q));
            }
            cleanValueText(sg);
            cleanSymbolText(sg);
            const std::string upperName = upper(sg);
            for (std::string_view cutAt : {"#", "=", "NO", "BAR", "N.", "HEX"}) {
                size_t p = upperName.find(cutAt);
                // The positions refer to the uncut name, so after one cut a later match may lie
                // past the new end; the size test keeps resize from lengthening the name again.
                // "P21/c#14" is cut at 5 to "P21/c".
                if (p != npos && p < sg.size()) sg.resize(p);
            }
            if (sg.empty()) {
                // Nothing was left of the value, so the text is taken again from just after the
                // name, this time without the length limit, up to the next underscore. findRest
                // has succeeded above, so the name is sure to be found.
                std::string whole(std::string_view(text_).substr(upper_.find(name) + name.size()));
                cleanValueText(whole);
                size_t u = whole.find('_');
                if (u != npos) sg = whole.substr(0, u);
            }
            size_t brace = sg.find('{');
            if (brace != npos) sg = conv::trim(std::string_view(sg).substr(0, brace));
            if (contains(sg, "(")) removeChars(sg, "()");
            if (contains(sg, "[")) removeChars(sg, "[]");
            if (sg.size() > 1) {
                removeChars(sg, "?");
                sg = conv::trim(sg);
            }
            // The seventh point that run asks for; without it the fallback starts.
            if (!sg.empty()) ++counter_;
        });
    }

    // The symbol or number that follows a data name as the file writes it: a quoted value
    // whole, blanks and all (the reader's own cut stops at the first blank).
    std::string symbolAfter(std::string_view name) const {
        size_t p = upper_.find(name);
        if (p == npos) return {};
        std::string_view v = std::string_view(text_).substr(p + name.size(), 200);
        v = conv::trimStartView(v, conv::kWhiteSpace);
        if (v.empty()) return {};
        if (v[0] == '\'' || v[0] == '"') {
            const char quote = v[0];
            v.remove_prefix(1);
            // The same kind of quote closes the value, so a double-quoted symbol may contain an
            // apostrophe. A line end closes it as well, and if neither comes the view is taken to
            // its end.
            size_t end = v.find_first_of(std::string{quote, '\r', '\n'});
            return std::string(v.substr(0, end));
        }
        return std::string(v.substr(0, v.find_first_of(" \t\r\n")));
    }

    // Keeps the symbols as the file writes them, apart from r_.spaceGroup, which has been cut and
    // cleaned by now. It adds nothing to counter_, and it must run before the fallback joins the
    // lines, because a line end also ends an unclosed quote.
    void readSymmetryNames() {
        hermannMauguin_ = symbolAfter("_SYMMETRY_SPACE_GROUP_NAME_H-M");
        if (hermannMauguin_.empty()) hermannMauguin_ = symbolAfter("_SPACE_GROUP_NAME_H-M_ALT");
        // This one search also finds "_SYMMETRY_SPACE_GROUP_NAME_HALL", which ends in the same
        // text.
        hall_ = symbolAfter("_SPACE_GROUP_NAME_HALL");
        std::string number = symbolAfter("_SYMMETRY_INT_TABLES_NUMBER");
        if (number.empty()) number = symbolAfter("_SPACE_GROUP_IT_NUMBER");
        const double n = conv::val(number);
        // Whole numbers from 1 to 230 are accepted, the range of the space groups; others, such as
        // 14.5, become 0, which stands for no number.
        itNumber_ = n >= 1 && n <= 230 && n == std::floor(n) ? static_cast<int>(n) : 0;
    }

    // The point group of the space group: its number fixes it in any setting; else the
    // Hermann-Mauguin symbol, the Hall symbol, or the name the fallback gave ("P1", "P-1").
    int16_t pointGroupOfFile() const {
        // A result of 0 passes the question on to the next source.
        if (int16_t g = pointGroupOfNumber(itNumber_)) return g;
        if (int16_t g = pointGroupOfHermannMauguin(hermannMauguin_)) return g;
        if (int16_t g = pointGroupOfHall(hall_)) return g;
        return pointGroupOfHermannMauguin(r_.spaceGroup);
    }

    // ---- the structure fallback: the name is empty here ----

    Pass fallback() {
        // Only the operators can give a name here. The number read next goes into the record but
        // does not save a file whose name is still empty from failing below.
        step([&] { spaceGroupFromOperators(); });
        step([&] {
            std::string v;
            if (!valueOf("_SYMMETRY_INT_TABLES_NUMBER", v) && !valueOf("_SPACE_GROUP_IT_NUMBER", v))
                return;
            cleanSymbolText(v);
            r_.spaceGroupNumber = conv::cint(conv::val(v));
        });
        if (r_.spaceGroup.empty()) {
            r_.status = "No Spacegroup";
            return Pass::Failure;
        }
        readReference();
        // From here on the text is one long line, so that the loops can be read as words between
        // blanks, wherever the file breaks its rows. upper_ is made anew at once, since the
        // replacement shifts every position after a line end.
        replaceAll(text_, "\r\n", " ");
        upper_ = upper(text_);
        step([&] { readAtomLoop(); });
        if (xCount_ == 0) {
            // The second pass does not ask again, so a file is cleaned once at most.
            if (!secondPass_) return Pass::NeedsCleaning;
            r_.status = "No xyz found";
            return Pass::Failure;
        }
        // Must follow readAtomLoop, which may supply the letter from its type column and fills the
        // labels that the rows are matched against.
        if (!anisoLetter_.empty()) step([&] { readAnisoLoop(); });
        step([&] { referenceFromFileName(); });
        finalCorrections();
        return Pass::Success;
    }

    void spaceGroupFromOperators() {
        const std::string_view name = "_SYMMETRY_EQUIV_POS_AS_XYZ";
        size_t p = upper_.find(name);
        if (p == npos) return;
        std::string rest = conv::trim(std::string_view(upper_).substr(p + name.size()));
        size_t eol = rest.find("\r\n");
        // Drops what is left of the line of the data name, so that the operators start the text.
        if (eol != npos) rest.erase(0, eol + 2);
        size_t u = rest.find('_');
        if (u != npos) rest.resize(u);
        removeChars(rest, "'");
        cleanSymbolText(rest);
        // Puts a blank after each comma so that the split below gives three pieces for one
        // operator: "X,Y,Z" becomes "X,", "Y," and "Z".
        replaceAll(rest, ",", ", ");
        std::vector<std::string> pieces;
        std::string_view v = conv::trimView(rest);
        while (!v.empty()) {
            size_t b = v.find(' ');
            // A blank at the front means a run of blanks, which gives no piece.
            if (b != 0) pieces.emplace_back(v.substr(0, b));
            if (b == npos) break;
            v.remove_prefix(b + 1);
        }
        const int n = conv::cint(static_cast<double>(pieces.size()) / 3.0);
        if (n == 1) {
            r_.spaceGroup = "P1";
        } else if (n == 2 && pieces[3].size() < 4 && pieces[4].size() < 4 && pieces[5].size() < 4) {
            r_.spaceGroup = "P-1";
        }
    }

    // Author and section-title style: a value that may be a ";" text field.
    std::string authorStyle(std::string_view rest) const {
        std::string s(rest);
        cleanTitleText(s);
        if (!s.empty() && s[0] == ';') s.erase(0, 1);
        size_t semi = s.find(';');
        if (semi != npos) s.resize(semi);
        // In a loop the names of further columns stand between this name and the first value. Each
        // turn drops one of them up to its blank, so the loop ends at the first word without an
        // underscore in front.
        while (startsWith(s, "_") && contains(s, " "))
            s = conv::trim(std::string_view(s).substr(s.find(' ')));
        return upToNextName(conv::trim(s));
    }

    std::string valueStyle(std::string_view rest) const {
        std::string s(rest);
        cleanValueText(s);
        return upToNextName(s);
    }

    std::string journalStyle(std::string_view rest) const {
        std::string s(rest);
        cleanValueText(s);
        // An unknown value written as "?" becomes empty here, and append in readReference then
        // leaves out its prefix too.
        removeChars(s, "?");
        return upToNextName(s);
    }

    // Builds the citation piece by piece, each in its own step so that a failure costs one piece.
    // Every piece brings its separator, as in ", 1999, Vol.32, p.115-119", and the comma this
    // leaves in front is taken off later by referenceFromFileName.
    void readReference() {
        std::string& ref = r_.reference;
        auto piece = [&](std::string_view name, auto&& style) -> std::string {
            std::string_view rest;
            return findRest(name, rest) ? style(rest) : std::string();
        };
        auto author = [&](std::string_view rest) { return authorStyle(rest); };
        auto value = [&](std::string_view rest) { return valueStyle(rest); };
        auto journal = [&](std::string_view rest) { return journalStyle(rest); };
        auto append = [&](const std::string& prefix, std::string w) {
            if (!w.empty()) ref += prefix + w;
        };
        auto noBackslash = [](std::string s) {
            removeChars(s, "\\");
            return s;
        };
        auto noWord = [](std::string s, std::string_view w) {
            removeAll(s, w);
            return s;
        };

        std::string w;
        step([&] {
            w = piece("_PUBL_AUTHOR_NAME", author);
            append(", ", noBackslash(noWord(w, "data")));
            // Tests the value as found, since noWord works on a copy. The contact author stands in
            // when there is no author entry.
            if (w.empty()) {
                std::string c = noWord(piece("_PUBL_CONTACT_AUTHOR_NAME", value), "data");
                append(", ", noBackslash(c));
            }
        });
        step([&] { append(", ", piece("_JOURNAL_NAME_FULL", journal)); });
        step([&] { append(", ", piece("_JOURNAL_YEAR", journal)); });
        step([&] { append(", Vol.", piece("_JOURNAL_VOLUME", journal)); });
        step([&] { append(", ", piece("_JOURNAL_ISSUE", journal)); });
        step([&] { append(", p.", piece("_JOURNAL_PAGE_FIRST", journal)); });
        step([&] { append("-", noWord(piece("_JOURNAL_PAGE_LAST", journal), "loop")); });
        step([&] {
            w = piece("_PUBL_SECTION_TITLE", author);
            append(", ", noWord(w, "data"));
            if (w.empty()) {
                std::string c = noWord(piece("_PUBL_CONTACT_AUTHOR_NAME", value), "data");
                append(", ", noBackslash(c));
            }
        });
        step([&] {
            std::string refs = piece("_PUBL_SECTION_REFERENCES", author);
            // The reference list is a last resort, used when none of the pieces above gave
            // anything.
            if (!refs.empty() && ref.empty()) ref = noBackslash(refs);
        });
    }

    std::string cleanedWord(std::string_view& rest) {
        // Takes the word off rest, which moves on. The result may be empty, and the loops then do
        // not count it as a column.
        std::string w = conv::trim(takeWord(rest, " "));
        cleanValueText(w);
        return w;
    }

    // The header of a loop: data names while the words begin with "_". perName is called
    // with each name and the column count so far.
    template <class F>
    std::string readHeader(std::string_view& rest, int& columns, F perName) {
        auto next = [&] {
            bool cut = true;
            std::string w = conv::trim(takeValue(rest, &cut));
            // A last word without separator leaves the text as it was; it is the end.
            if (!cut) rest = {};
            cleanValueText(w);
            return w;
        };
        std::string word = next();
        while (startsWith(word, "_")) {
            // Counted before the call, so perName finds its own column, from 0, at columns - 1.
            ++columns;
            perName(word);
            word = next();
        }
        // This word is already the first value and is no longer in rest; both callers put it back
        // in front before they read the rows.
        return word;
    }

    // Walks through the values word by word and finds the column of each from a running count. A
    // label opens a new atom and the other columns fill the latest one, so the loop relies on the
    // label standing before them in a row.
    void readAtomLoop() {
        static const char* names[10] = {"_atom_site_label",   "_atom_site_occupancy",
                                        "_atom_site_fract_x", "_atom_site_fract_y",
                                        "_atom_site_fract_z", "_atom_site_thermal_displace_type",
                                        "iso_or_equiv",       "_atom_site_symmetry_multiplicity",
                                        "_type_symbol",       "_atom_site_adp_type"};
        size_t p = text_.find("_atom_site_label");
        if (p == npos) return;
        std::string_view rest = conv::trimView(std::string_view(text_).substr(p));
        int columns = 0;
        std::array<int, 10> map;
        map.fill(-1);
        std::string word = readHeader(rest, columns, [&](const std::string& w) {
            if (contains(w, "U_iso_or_equiv") || contains(w, "Uiso_or_equiv")) isoLetter_ = "U";
            for (int j = 0; j < 10; ++j)
                if (contains(w, names[j])) {
                    map[j] = columns - 1;
                    break;
                }
        });
        // Without a column the remainder below would divide by zero.
        if (startsWith(word, "#") || columns == 0) return;
        std::string values = word + " " + std::string(rest);
        // rest now looks into values, which therefore must live, unchanged, until the loop ends.
        rest = values;
        int count = 0;
        word = cleanedWord(rest);
        const double eightPi2 = 8.0 * 3.14159265358979 * 3.14159265358979;
        for (;;) {
            if (contains(word, "loop_")) break;
            if (!word.empty()) {
                // With the columns label, x, y, z and occupancy, the word at count 7 falls in
                // column 2, the y of the second atom.
                const int col = count % columns;
                int entry = -1;
                for (int j = 0; j < 10; ++j)
                    if (map[j] == col) {
                        entry = j;
                        break;
                    }
                // It is -1 until the first label, and the cases below test for that; a value met
                // earlier is dropped but still counted.
                const int cur = r_.atomCount - 1;
                bool stop = false;
                // A number that throws leaves its field at the default, and as count goes up
                // outside the step, the words after it keep their columns.
                step([&] {
                    switch (entry) {
                        case 0: {
                            // These words put extra text before the label: the next word is
                            // skipped, then any "?". "Molecule A ? C1" gives the label C1.
                            if (word == "Molecule" || word == "Compound") {
                                takeWord(rest, " ");
                                word = conv::trim(takeWord(rest, " "));
                                while (word == "?" && !rest.empty())
                                    word = conv::trim(takeWord(rest, " "));
                                cleanValueText(word);
                            }
                            // Signs that the loop is over: a word too long for a label, a data
                            // name or a new data block; a full table ends it too. The flag is
                            // needed because return leaves just this lambda.
                            if (word.size() > 10 || startsWith(word, "_") ||
                                contains(word, "data") || r_.atomCount >= kMaxAtoms) {
                                stop = true;
                                return;
                            }
                            const int i = r_.atomCount++;
                            r_.label[i] = word;
                            // Holds unless an occupancy column says otherwise.
                            r_.occupancy[i] = 1;
                            r_.multiplicity[i] = 0;
                            r_.element[i] = elementFromLabel(word);
                            break;
                        }
                        case 1:
                            if (contains(word, ":")) {
                                size_t q = rest.substr(0, 29).find('\'');
                                if (q != npos) rest = conv::trimView(rest.substr(q));
                                takeWord(rest, " ");
                            } else if (cur >= 0) {
                                r_.occupancy[cur] = cifNumber(word);
                            }
                            break;
                        case 2:
                            if (cur >= 0) {
                                r_.x[cur] = cifNumber(word);
                                // The fallback judges the whole read by this count: zero leads to
                                // the cleaning or to failure.
                                ++xCount_;
                            }
                            break;
                        case 3:
                            if (cur >= 0) r_.y[cur] = cifNumber(word);
                            break;
                        case 4:
                            if (cur >= 0) r_.z[cur] = cifNumber(word);
                            break;
                        case 5:
                        case 9:
                            if (anisoLetter_.empty()) {
                                std::string t = word;
                                cleanValueText(t);
                                // The first letter is enough: "Uani" gives "U".
                                if (!t.empty()) anisoLetter_ = t.substr(0, 1);
                            }
                            break;
                        case 6:
                            if (cur >= 0) {
                                double b = cifNumber(word);
                                // Displacements are kept as B = 8 pi^2 U, so a U of 0.01 is stored
                                // as about 0.79; a B column goes in unchanged.
                                if (isoLetter_ == "U") b *= eightPi2;
                                r_.displacement[cur][0] = static_cast<float>(b);
                            }
                            break;
                        case 7:
                            if (cur >= 0) r_.multiplicity[cur] = conv::cint(cifNumber(word));
                            break;
                        case 8:
                            if (secondPass_ && cur >= 0) r_.label[cur] = elementFromLabel(word);
                            break;
                        default:
                            break;
                    }
                });
                if (stop) break;
                ++count;
            }
            if (rest.empty()) break;
            word = cleanedWord(rest);
            if (word.empty()) word = conv::trim(takeWord(rest, " "));
        }
    }

    void readAnisoLoop() {
        static const char* names[7] = {
            "_atom_site_aniso_label", "_11", "_22", "_33", "_12", "_13", "_23"};
        size_t p = upper_.find("_ATOM_SITE_ANISO_");
        if (p == npos) return;
        std::string_view rest = conv::trimView(std::string_view(text_).substr(p));
        int columns = 0;
        int matched = 0;
        std::array<int, 7> map;
        map.fill(-1);
        // Each name gets the column it stands in, so that a column of another meaning (a type
        // symbol, say) does not shift the ones after it.
        std::string word = readHeader(rest, columns, [&](const std::string& w) {
            for (int j = 0; j < 7; ++j)
                if (contains(w, names[j])) {
                    // Counts a name once even if two columns match it, so that matched reaches 7
                    // only when all seven names are there.
                    if (map[j] < 0) ++matched;
                    map[j] = columns - 1;
                    break;
                }
        });
        // An incomplete set of columns is passed over whole, so no atom gets part of its values
        // from such a loop.
        if (matched != 7 || columns == 0) return;
        std::string values = word + " " + std::string(rest);
        rest = values;
        int count = 0, cur = 0, rows = 0;
        word = cleanedWord(rest);
        while (word != "loop_" && !startsWith(word, "_")) {
            if (!word.empty()) {
                const int col = count % columns;
                int entry = -1;
                for (int j = 0; j < 7; ++j)
                    if (map[j] == col) {
                        entry = j;
                        break;
                    }
                if (entry == 0) {
                    // The row belongs to the first atom whose label or element equals the word.
                    for (int i = 0; i < r_.atomCount; ++i)
                        if (r_.label[i] == word || r_.element[i] == word) {
                            cur = i;
                            break;
                        }
                    // No more rows than atoms are taken; with no atoms at all the first row
                    // already ends the loop, before anything is stored.
                    if (++rows > r_.atomCount) break;
                } else if (entry > 0) {
                    // Entries 1 to 6 hold 11, 22, 33, 12, 13 and 23 in that order; entry 0 is the
                    // isotropic value from readAtomLoop. The loop runs within a single step, so a
                    // throw here ends it and keeps the rows read so far.
                    r_.displacement[cur][entry] = cifNumber(word);
                }
                ++count;
            }
            if (rest.empty()) break;
            word = cleanedWord(rest);
        }
    }

    // Takes volume, issue and year from the parts of the file name between underscores. Under a
    // path with "IUCR", the name 57_03_2001_ab1234.cif gives "Acta.Cryst., Vol.57 (2001/03)" in
    // front of the reference.
    void referenceFromFileName() {
        const std::string name = fileNameOfPath(path_);
        std::vector<std::string> pieces;
        size_t i = 0;
        for (size_t p; (p = name.find('_', i)) != npos; i = p + 1)
            pieces.push_back(name.substr(i, p - i));
        pieces.push_back(name.substr(i));
        std::string& ref = r_.reference;
        if (contains(path_, "IUCR") && !contains(ref, "Acta") && pieces.size() >= 3)
            ref = "Acta.Cryst., Vol." + pieces[0] + " (" + pieces[2] + "/" + pieces[1] + ")" + ref;
        // The last four characters are taken off as the extension: "ab1234.cif" gives ",#ab1234".
        // The size test keeps the subtraction from going below zero.
        if (pieces.size() > 3 && pieces[3].size() >= 4)
            r_.referenceCode = ",#" + pieces[3].substr(0, pieces[3].size() - 4);
        // Removes the separator that the first piece of readReference left in front.
        if (!ref.empty() && ref[0] == ',') ref = conv::trim(std::string_view(ref).substr(1));
    }

    void finalCorrections() {
        if (r_.atomCount == 0) r_.status = "No Atoms";
        stripQuotesAndBreaks(r_.spaceGroup);
        stripQuotesAndBreaks(r_.reference);
        stripQuotesAndBreaks(r_.title);
        removeChars(r_.title, "?");
        stripQuotesAndBreaks(r_.formula);
        stripQuotesAndBreaks(r_.creator);
        if (!r_.creator.empty()) r_.creator = ", " + r_.creator;
        // A group number of 1 is doubted when the cell holds several formula units. If the mean of
        // the wrapped coordinates lies more than 0.1 from the cell centre, the record is changed
        // to group 2: a mean of (0.3, 0.5, 0.5) is 0.2 away and changes it, (0.55, 0.5, 0.5) does
        // not.
        if (r_.spaceGroupNumber == 1 && r_.atomCount > 1 && r_.formulaUnits > 1) {
            double sx = 0, sy = 0, sz = 0;
            for (int i = 0; i < r_.atomCount; ++i) {
                sx += wrapFraction(r_.x[i]);
                sy += wrapFraction(r_.y[i]);
                sz += wrapFraction(r_.z[i]);
            }
            const double n = r_.atomCount;
            const double dx = sx / n - 0.5, dy = sy / n - 0.5, dz = sz / n - 0.5;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > 0.1) {
                r_.spaceGroupNumber = 2;
                r_.symmetryCode = 7;
                r_.spaceGroup = "P -1";
            }
        }
    }

    CIFRecord& r_;
    // A reference, so the caller's string must outlive the Reader.
    const std::string& path_;
    bool secondPass_;
    std::string text_;
    std::string upper_;
    // B unless a column name in the atom loop says U; decides whether values are converted.
    std::string isoLetter_ = "B";
    // Empty means that no anisotropic data is known, and readAnisoLoop is then not called.
    std::string anisoLetter_;
    int counter_ = 0;
    int xCount_ = 0;
    std::string hermannMauguin_;
    std::string hall_;
    int itNumber_ = 0;
};

}  // namespace

bool readCIF(const std::string& path) {
    CIFRecord& r = cifRecord();
    Pass result = Reader(r, path, false).run();
    if (result == Pass::NeedsCleaning) {
        try {
            // Rewrites the user's file on disk, so a read can change its input.
            cleanCIFFile(path, '#');
        } catch (const HabError& e) {
            // A file the user may not write (or a full disk) is not rewritten behind their back.
            r.status = "The file cannot be cleaned: " + e.description;
            return false;
        }
        // A new Reader resets the record and loads the cleaned file from disk; nothing of the
        // first pass is kept.
        result = Reader(r, path, true).run();
    }
    return result == Pass::Success;
}

}  // namespace mCIF
