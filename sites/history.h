// A module's memory is a sequence: a read is a stretch of it that ends with the newest
// record, and what the registry holds of the module ends with the stretch read last. A
// new read is aligned with what is stored rather than sifted for equal records: records
// read again are kept once, while equal records within one read (three restarts before
// the clock was set, two equal notices in one second) are each kept.
#pragma once

#include <cstddef>
#include <vector>

namespace arvel::sites {

// The block of a read that is already stored: [begin, end), the very end of what is kept.
// The records before it are older ones not kept yet (a whole memory read after only its
// last records were), those after it are new.
struct StoredBlock {
    size_t begin = 0;
    size_t end = 0;
};

// `stored`: the last records kept (oldest first), `read`: the new read (oldest first), each
// record given as a number that equal records share. The block is where the longest
// end of `stored` stands in `read` (the first place when it stands in several); empty when
// nothing of the end of `stored` is in `read` (a cleared memory).
StoredBlock alignRead(const std::vector<int>& stored, const std::vector<int>& read);

} // namespace arvel::sites
