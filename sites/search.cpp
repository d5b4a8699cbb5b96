#include "search.h"

#include "model/recordtext.h"

#include <QString>
#include <QStringList>

namespace arvel::sites {

namespace {

// Case and accents folded away: the Polish letters by the program's own table (ł has no
// decomposition), the other languages' letters by their canonical decomposition without
// the combining marks.
QString fold(const std::string& utf8)
{
    const QString text = QString::fromStdString(replacePolishLetters(utf8)).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

} // namespace

struct SiteSearch::Folded {
    QStringList texts;
};

SiteSearch::SiteSearch(const std::vector<Site>& sites) : d_(std::make_unique<Folded>())
{
    d_->texts.reserve(static_cast<qsizetype>(sites.size()));
    for (const Site& s : sites) {
        // '\n' never stands in a typed text, so a match cannot run across two fields.
        const std::string all = s.moduleId + '\n' + s.name + '\n' + s.customer + '\n' + s.address + '\n' + s.phone;
        d_->texts.push_back(fold(all));
    }
}

SiteSearch::~SiteSearch() = default;

std::vector<int> SiteSearch::match(std::string_view text) const
{
    const QString needle = fold(std::string(text)).trimmed();
    std::vector<int> out;
    out.reserve(static_cast<size_t>(d_->texts.size()));
    for (qsizetype i = 0; i < d_->texts.size(); ++i)
        if (needle.isEmpty() || d_->texts[i].contains(needle))
            out.push_back(static_cast<int>(i));
    return out;
}

} // namespace arvel::sites
