// A change set: the fields to change in many modules' configurations and their new values,
// as a small text file a person can read. Paths and values are those `arvelctl tvk dump`
// prints (the record schema's), so a change set changes exactly its fields and no other
// byte; the header, the directory and the checksum follow from the records when the image
// is built. Values are checked as the window checks them as they are typed.
#pragma once

#include "model/configuration.h"
#include "translation/message.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::fleet {

// The first line of every change-set file.
inline constexpr std::string_view kChangeSetMark = "# ArvelLTE change set 1";

// Which board a change set is for; one for a board is refused on the other.
enum class ChangeBoard { Arvel, Plexa, Any };
const char* boardWord(ChangeBoard board);   // "arvel", "plexa", "any"
bool fitsBoard(ChangeBoard set, uint8_t boardType);

// A value taken from the sites registry for each module at apply time.
enum class SiteField { None, Name, Phone, Customer, Address, ModuleId };
const char* siteFieldWord(SiteField f);     // "{site.name}" …
// The translation key of what the field is ("the site's name"), for "the site has no …".
const char* siteFieldTextId(SiteField f);

struct Change {
    std::string path;    // as a dump line prints it: "GprsCfgStruct.stationIp"
    std::string value;   // in the change set's value syntax (a quoted text, a number); empty for a site value
    SiteField site = SiteField::None;
    int line = 0;        // where it stood in the file it was read from (0: not read from a file)
};

struct ChangeSet {
    ChangeBoard board = ChangeBoard::Any;
    std::vector<Change> changes;
};

// A refusal: the line of the file (0: the file as a whole) or the field it concerns, and
// the reason as a message of the translation table (shown in whatever language is chosen).
struct ChangeFault {
    int line = 0;
    std::string path;
    Message reason;
};

struct ChangeSetParse {
    ChangeSet set;
    std::vector<ChangeFault> faults;   // every refused line, in order
    bool ok() const { return faults.empty(); }
};
// Reads a change-set file (UTF-8, LF or CRLF). Nothing of a file with any refused line is
// to be used: every refusal is listed with its line and reason.
ChangeSetParse parseChangeSet(std::string_view text);

// Where a change set came from, for its heading comment (never read back).
struct ChangeSetOrigin {
    std::string date;          // as the caller has it: "2027-01-03"
    std::string from, to;      // the files it was made from, or empty
};
// The file's text: the mark, the heading, the board, one change a line, each with the field's
// name as the pages name it in language `lang` (secrets say only that they change).
std::string writeChangeSet(const ChangeSet& set, int lang, const ChangeSetOrigin& origin = {});

// Whether a change of the set sets a password, the PIN or a key: its file is then the user's alone.
bool holdsSecret(const ChangeSet& set);
// The registry values the set takes, each once, in order of first use.
std::vector<SiteField> siteFieldsUsed(const ChangeSet& set);

// The site values that make sense for a field, the usual one first: the site's name (or its
// customer, address, module ID) for the name the e-mails give the site, the site's number for
// the SIM number; none for every other field. What the window offers a change set's field.
const std::vector<SiteField>& siteValuesFor(std::string_view path);

// A choice of fields of a change set: the field, and the site value it takes instead of the
// set's own value (SiteField::None: the set's value).
struct ChangePick {
    std::string path;
    SiteField site = SiteField::None;
};
// The changes of `set` that are picked, in the set's order, each with its site value where the
// field takes that one (siteValuesFor); a pick of a field the set lacks is no change.
ChangeSet pickChanges(const ChangeSet& set, const std::vector<ChangePick>& picks);

// The change set that makes `from` into `to` (both of one board): every field of the records
// that differs, with `to`'s value. What a configuration write does not send (the notes, the
// Plexa user list) is left out and named in `leftOut`, as is a text that has no exact form.
struct ChangeSetDifference {
    ChangeSet set;
    std::vector<std::string> leftOut;   // paths as the comparison names them
};
ChangeSetDifference changeSetFromDifference(const Configuration& from, const Configuration& to);

// The values of the registry for one site; an empty one is a value the site lacks.
struct SiteValues {
    std::string name{}, phone{}, customer{}, address{}, moduleId{};
};

struct AppliedChange {
    std::string path;
    std::string oldValue, newValue;   // in the change set's value syntax
    bool secret = false;
    bool changed() const { return oldValue != newValue; }
};
struct ApplyResult {
    std::vector<AppliedChange> applied;   // one per change of the set, in its order
    std::vector<ChangeFault> faults;      // when any: nothing of the configuration was changed
    bool ok() const { return faults.empty(); }
};
// Applies the set to `config`: its fields take the set's values (site values from `site`) and
// not one other byte of the records changes. All or nothing: a value the field cannot hold,
// or that the window would refuse, or a site value the site lacks, leaves `config` as it was.
ApplyResult applyChangeSet(Configuration& config, const ChangeSet& set, const SiteValues& site = {});

// The fields where `after` differs from `before` that the set does not name: what a
// module's configuration must not show after the set was applied ("would change more than asked").
std::vector<std::string> changesBeyondSet(const Configuration& before, const Configuration& after,
                                          const ChangeSet& set);

// The applied changes that changed something, one line each ("PATH<TAB>OLD<TAB>NEW"), secrets'
// values kept out: what a job keeps of each module. And back.
std::string appliedChangesText(const std::vector<AppliedChange>& applied);
std::vector<AppliedChange> parseAppliedChanges(std::string_view text);
// A value of the change set's syntax as a dump line shows it (texts quoted with the dump's
// escapes), for the lists that show values as the pages do (config/fieldnames.h).
std::string dumpValueOf(std::string_view value);

} // namespace arvel::fleet
