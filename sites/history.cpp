#include "history.h"

namespace arvel::sites {

StoredBlock alignRead(const std::vector<int>& stored, const std::vector<int>& read)
{
    // Read backwards, the end of `stored` is the beginning of a pattern: the longest prefix
    // of the reversed stored records found in the reversed read (Knuth-Morris-Pratt).
    const size_t p = stored.size();
    const size_t n = read.size();
    auto pattern = [&](size_t i) { return stored[p - 1 - i]; };
    auto text = [&](size_t i) { return read[n - 1 - i]; };
    std::vector<size_t> fail(p, 0);
    for (size_t i = 1, k = 0; i < p; ++i) {
        while (k > 0 && pattern(i) != pattern(k))
            k = fail[k - 1];
        if (pattern(i) == pattern(k))
            ++k;
        fail[i] = k;
    }
    size_t best = 0, bestAt = 0;   // match length, and the reversed read's index where it ends
    for (size_t t = 0, q = 0; t < n && p > 0; ++t) {
        while (q > 0 && (q == p || text(t) != pattern(q)))
            q = fail[q - 1];
        if (text(t) == pattern(q))
            ++q;
        // Ties go to the later index backwards: the first place in the read.
        if (q > 0 && q >= best) {
            best = q;
            bestAt = t;
        }
    }
    if (best == 0)
        return {};
    const size_t begin = n - 1 - bestAt;
    return {begin, begin + best};
}

} // namespace arvel::sites
